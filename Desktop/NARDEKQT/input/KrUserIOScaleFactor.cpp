// The zoom-style scale text of the user-input service: a number, "n/m",
// then nothing (relative to the drawing limits), "X" (relative to what the
// view shows) or "XP" (relative to the sheet, in a layout viewport).
#include "KrDatabase.h"
#include "KrDrawingQueries.h"
#include "KrUserIOAnswerText.h"
#include "KrUserIOImpl.h"
#include "OdDbEntities.h"
#include "OdError.h"
#include "OdGsView.h"
#include "OdRxProtocolExtension.h"
#include <QLocale>
#include <cmath>

namespace {
constexpr double kDivisorTolerance = 2.220446049250313e-16;

// The longest numeric prefix of the text from `at` (blanks before it, a
// sign, digits with one decimal point, an exponent when digits follow it),
// as the C library's reading of a decimal number takes it. False when no
// digit is read; `at` then stays where it was.
bool readNumber(const QString& text, int& at, double& value)
{
    int i = at;
    const int n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t') || text[i] == QLatin1Char('\n') ||
                     text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\f') || text[i] == QLatin1Char('\v')))
        ++i;
    const int start = i;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    const auto asciiDigit = [&](int k) { return k < n && text[k] >= QLatin1Char('0') && text[k] <= QLatin1Char('9'); };
    int digits = 0;
    while (asciiDigit(i)) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (asciiDigit(i)) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        int k = i + 1;
        if (k < n && (text[k] == QLatin1Char('+') || text[k] == QLatin1Char('-')))
            ++k;
        if (asciiDigit(k)) {
            while (asciiDigit(k))
                ++k;
            i = k;
        }
    }
    QString number = text.mid(start, i - start);
    if (number.startsWith(QLatin1Char('+')))
        number.remove(0, 1);
    if (number.endsWith(QLatin1Char('.')))
        number.chop(1); // "5." is 5
    if (number.startsWith(QLatin1Char('.')) || number.startsWith(QLatin1String("-.")))
        number.insert(number.indexOf(QLatin1Char('.')), QLatin1Char('0'));
    bool ok = false;
    value = QLocale::c().toDouble(number, &ok);
    if (!ok)
        return false;
    at = i;
    return true;
}

// A limits corner of the drawing as the program answers it, else the
// default of a new drawing.
OdGePoint2d limitsCorner(CKrDatabase* database, const char* name, const OdGePoint2d& fallback)
{
    if (!database)
        return fallback;
    try {
        const OdResBufPtr value = database->getSysVar(OdString(name));
        return value ? value->getPoint2d() : fallback;
    } catch (const OdError&) {
        return fallback;
    }
}
} // namespace

int CKrUserIOImpl::ParseScaleFactor(double* result, const CKrString& text, OdGsView* view)
{
    if (!result)
        return -5001;
    const QString input = text;
    int at = 0;
    double number = 0.0;
    if (input.isEmpty() || !readNumber(input, at, number))
        return -5001;
    if (at < input.size() && input[at] == QLatin1Char('/')) {
        ++at;
        double divisor = 0.0;
        if (!readNumber(input, at, divisor) || std::fabs(divisor) < kDivisorTolerance)
            return -5001;
        number /= divisor;
    }
    // A scale of nothing or of a mirrored view would write an infinite or
    // negative view height into the drawing.
    if (!std::isfinite(number) || number <= 0.0)
        return -5001;
    const QString suffix = input.mid(at).toUpper();
    CKrDatabase* database = KrUserIOText::programDatabase(m_document);

    if (suffix.startsWith(QLatin1String("XP"))) {
        const OdDbStub* viewportId = view ? view->viewportObjectId() : nullptr;
        if (database && !KrIsModelLayoutActive(database) && viewportId) {
            const OdDbObjectPtr object = OdDbObjectId(const_cast<OdDbStub*>(viewportId)).openObject(OdDb::kForWrite);
            auto* viewport = OdDbViewport::cast(object.get());
            if (object && !viewport)
                throw OdError_NotThatKindOfClass(object->isA(), OdDbViewport::desc());
            if (viewport && viewport->number() != 1) {
                const double paper = viewport->height();
                if (!(paper > 0.0) || !std::isfinite(paper / number))
                    return -5001;
                viewport->setViewHeight(paper / number);
                *result = 1.0;
                return 5100;
            }
        }
        *result = number;
        return 5100;
    }
    if (suffix.startsWith(QLatin1Char('X'))) {
        *result = number;
        return 5100;
    }
    if (!suffix.isEmpty() || !view)
        return -5001;

    // Relative to the limits: what the view shows and the limits, measured
    // across the view.
    const bool paperView = database && !KrIsModelLayoutActive(database) &&
                           [&] {
                               OdDbObjectPtr object;
                               OdDbObjectId(view->viewportObjectId()).openObject(object, OdDb::kForRead);
                               const auto* viewport = OdDbViewport::cast(object.get());
                               return !viewport || viewport->number() == 1;
                           }();
    OdGePoint2d low, high;
    if (paperView && database) {
        low = database->getPLIMMIN();
        high = database->getPLIMMAX();
    } else {
        low = limitsCorner(database, "LIMMIN", OdGePoint2d(0.0, 0.0));
        high = limitsCorner(database, "LIMMAX", OdGePoint2d(12.0, 9.0));
    }
    if (!(high.x - low.x > 0.0) || !(high.y - low.y > 0.0))
        return -5001;
    const OdAbstractViewPE& protocol = OdAbstractViewPE::of(view);
    const OdGeMatrix3d eyeToWorld = protocol.eyeToWorld(view);
    const OdGeMatrix3d worldToEye = eyeToWorld.inverse();
    OdGeExtents3d world;
    double lowestZ = 0.0;
    OdGeExtents3d shown;
    if (protocol.viewExtents(view, shown)) {
        const OdGePoint3d& a = shown.minPoint();
        const OdGePoint3d& b = shown.maxPoint();
        for (int corner = 0; corner < 8; ++corner)
            world.addPoint(eyeToWorld * OdGePoint3d(corner & 1 ? b.x : a.x, corner & 2 ? b.y : a.y,
                                                    corner & 4 ? b.z : a.z));
        lowestZ = world.minPoint().z;
    }
    world.addPoint(OdGePoint3d(low.x, low.y, lowestZ));
    world.addPoint(OdGePoint3d(high.x, high.y, 0.0));
    OdGeExtents3d eye;
    const OdGePoint3d& a = world.minPoint();
    const OdGePoint3d& b = world.maxPoint();
    for (int corner = 0; corner < 8; ++corner)
        eye.addPoint(worldToEye * OdGePoint3d(corner & 1 ? b.x : a.x, corner & 2 ? b.y : a.y, corner & 4 ? b.z : a.z));
    const double width = eye.maxPoint().x - eye.minPoint().x;
    const double height = eye.maxPoint().y - eye.minPoint().y;
    if (!(width > 0.0) || !(height > 0.0))
        return -5001;
    const double factor =
        std::min(protocol.fieldWidth(view) * number / width, protocol.fieldHeight(view) * number / height);
    if (!std::isfinite(factor) || !(factor > 0.0))
        return -5001;
    *result = factor;
    return 5100;
}
