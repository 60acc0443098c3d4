/*
 * Supplies toolbar icon sizes, icons and icon paths, and answers small screen questions. Icons
 * come from files, program resources, the desktop theme or a drawing made here, and an empty QIcon
 * or string tells the caller that nothing was found. The colour theme from the system services
 * picks dark or light pictures, light being used without services. Code that builds pixmaps or
 * asks for screens first checks that a QGuiApplication exists.
 */
#include "KrPreferences.h"
#include "KrProfileManager.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUtils.h"
#include "OdError.h"
#include <QFileInfo>
#include <QStringList>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <cmath>

int CKrUtils::GetToolbarsIconSize()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrPreferencesDisplay* display = nullptr;
    try {
        // Each link of the chain may be null; a break anywhere leaves display null and leads to
        // the default size of 20.
        CKrProfile* profile = services ? services->GetProfileManager().GetActiveProfile() : nullptr;
        display = profile ? profile->GetPreferences().GetDisplay() : nullptr;
    } catch (const OdError&) {
        // A profile whose preferences cannot be read gives the default.
        display = nullptr;
    }
    if (!display)
        return 20;
    return display->GetUseLargeToolbarsButtons() ? display->GetLargeToolbarsIconSize()
                                                 : display->GetSmallToolbarsIconSize();
}

QIcon CKrUtils::LoadIconFromResource(const CKrString& name, int size, bool /*flag*/)
{
    // The cast gives null both without an application and with a console-only one; pixmaps need
    // the GUI kind.
    if (name.isEmpty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ||
        !QFileInfo(name).isFile())
        return QIcon();
    QIcon icon(name);
    // A QIcon made from an unreadable picture is not null by itself, so a pixmap is rendered as a
    // trial; a size of 0 or less is tried at 16.
    return icon.pixmap(size > 0 ? size : 16).isNull() ? QIcon() : icon;
}

QIcon CKrUtils::GetIcon(int id, int size, bool /*flag*/)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QIcon();
    // The status bar's icons come with the program's resources, drawn for
    // the light or the dark scheme (the UI style value 2 and above).
    if (id == 71 || id == 72) {
        CKrSystemServices* services = GetKrSystemServices();
        const bool dark = services && services->GetColorTheme() >= 2;
        const QString file = QStringLiteral(":/images/svg_icons/%1/statusbar/%2.svg")
                                 .arg(dark ? QLatin1String("dark") : QLatin1String("light"),
                                      id == 71 ? QLatin1String("popupArrow") : QLatin1String("currentScale"));
        // If the resource is absent or does not render, 71 and 72 go on to the theme names below.
        if (QFileInfo(file).isFile()) {
            const QIcon icon(file);
            if (!icon.pixmap(size > 0 ? size : 16).isNull())
                return icon;
        }
    }
    // The icon table by number, as names of the desktop's icon theme.
    const char* name = nullptr;
    switch (id) {
    case 5:
    case 6:
        name = "document-new";
        break;
    case 7:
    case 8:
        name = "document-open";
        break;
    case 12:
    case 13:
    case 15:
        name = "document-save";
        break;
    case 14:
        name = "document-save-as";
        break;
    case 18:
    case 19:
    case 20:
        name = "window-close";
        break;
    case 21:
        name = "go-first";
        break;
    case 22:
        name = "go-last";
        break;
    case 71:
        name = "go-up"; // the pop-up arrow of the status bar's buttons
        break;
    case 72:
        name = "object-select";
        break;
    default:
        break;
    }
    // An id with a theme name ends here: when the theme lacks the icon the result is empty, and no
    // picture is drawn instead.
    if (name) {
        const QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
        return icon.pixmap(size > 0 ? size : 16).isNull() ? QIcon() : icon;
    }
    // The ribbon's pictures: a framed square with the picture's mark, drawn
    // here (24 group selection, 76 the top view, 82 the open drawings, 83 to
    // 85 the frames hidden, shown and plotted, shown only, 86 and 87 the
    // underlay snap off and on, 88 the transparency method).
    const char* mark = nullptr;
    switch (id) {
    case 24: mark = "G"; break;
    case 76: mark = "T"; break;
    case 82: mark = "D"; break;
    case 83: mark = "F0"; break;
    case 84: mark = "F1"; break;
    case 85: mark = "F2"; break;
    case 86: mark = "S0"; break;
    case 87: mark = "S1"; break;
    case 88: mark = "%"; break;
    default: return QIcon();
    }
    const int side = size > 0 ? size : 16;
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(70, 70, 70));
    // A one-pixel outline covers one pixel more than the given width, so side - 1 keeps the right
    // and bottom edges inside the pixmap.
    painter.drawRect(0, 0, side - 1, side - 1);
    QFont font = painter.font();
    // Half the side, but at least 6 pixels: 16 gives 8, 10 gives 6 rather than 5.
    font.setPixelSize(qMax(6, side / 2));
    painter.setFont(font);
    painter.drawText(QRect(0, 0, side, side), Qt::AlignCenter, QString::fromLatin1(mark));
    // Painting must be finished before the pixmap is handed to the icon.
    painter.end();
    return QIcon(pixmap);
}

namespace {
double& krDpiScale()
{
    static double factor = 1.0;
    return factor;
}
} // namespace

int CKrUtils::dpiScaled(int pixels)
{
    // Rounds to the nearest pixel, halves away from zero: 15 at a scale of 1.5 is 22.5 and gives
    // 23.
    return int(std::lround(pixels * krDpiScale()));
}

void CKrUtils::SetDpiScale(double factor)
{
    // Zero, negative and NaN factors fail the comparison and reset the scale to 1.0.
    krDpiScale() = factor > 0 ? factor : 1.0;
}

bool CKrUtils::isPointOnVisibleScreen(const QPoint& point)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    // The available geometry leaves out areas such as taskbars and docks, so a point over one of
    // them does not count as visible.
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().contains(point))
            return true;
    return false;
}

// Builds candidate paths in order of preference and returns the first that is an existing file.
// Under a dark theme the dark SVG comes first and the light one is the fallback; window type 1
// adds a small PNG as the last resort. An empty name or another window type than 0 or 1 gives an
// empty string.
CKrString CKrUtils::getIconPath(const CKrString& name, const CKrString& folder, const CKrString& root, int windowType)
{
    if (QString(name).isEmpty() || (windowType != 0 && windowType != 1))
        return CKrString();
    CKrSystemServices* services = GetKrSystemServices();
    const bool dark = services && services->GetColorTheme() >= 2;
    const QString base = QString(root);
    // Joined without a separator, so the folder must bring its own trailing slash.
    const QString relative = QString(folder) + QString(name);
    QStringList candidates;
    if (dark)
        candidates << base + QStringLiteral("/svg_icons/dark/") + relative + QStringLiteral(".svg");
    candidates << base + QStringLiteral("/svg_icons/light/") + relative + QStringLiteral(".svg");
    if (windowType == 1)
        candidates << base + QStringLiteral("/small_icons/") + relative + QStringLiteral(".png");
    for (const QString& candidate : qAsConst(candidates))
        if (QFileInfo(candidate).isFile())
            return CKrString(candidate);
    return CKrString();
}
