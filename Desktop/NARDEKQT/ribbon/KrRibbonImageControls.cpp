// The controls of the image tab.
#include "KrRibbonImageControls.h"
#include "KrRibbonSpecialToggles.h"
#include "KrRibbonSplitButtonImpl.h"
#include "KrRibbonUnderlayControls.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUI.h"
#include "KrUIRibbonItems.h"
#include "KrUtils.h"
#include <cmath>

namespace KrRibbonImageLocal {
// Keeps the order of the selection and drops null ids, objects that do not open and objects that
// are not raster images. The object pointer lives inside the loop, so each object is let go before
// the next one is opened.
OdArray<OdDbObjectId> imageIdsOf(const OdArray<OdDbObjectId>& selected)
{
    OdArray<OdDbObjectId> ids;
    for (const OdDbObjectId& id : selected) {
        OdDbObjectPtr object;
        if (!id.isNull() && id.openObject(object, OdDb::kForRead) == eOk && OdDbRasterImage::cast(object.get()))
            ids.push_back(id);
    }
    return ids;
}

bool imageSame(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Tries the three number fields first, then the three lists. An id that fits neither group gives
// null, as does a null item.
QWidget* imagePropertyControl(CKrUIRibbonRowItem* item, QWidget* parent)
{
    if (!item)
        return nullptr;
    const QString id = item->GetId();
    // The base pointer lets the three fields share the set-up below; they differ only in the image
    // setting they are built with.
    CKrImageLineEditControlBase* edit = nullptr;
    if (imageSame(id, "KrImageBrightnessEdit"))
        edit = new CKrImgBrightnessLE(item->GetText(), parent);
    else if (imageSame(id, "KrImageContrastEdit"))
        edit = new CKrImgContrastLE(item->GetText(), parent);
    else if (imageSame(id, "KrImageFadeEdit"))
        edit = new CKrImgFadeLE(item->GetText(), parent);
    if (edit) {
        // The percent set-up is done before the display is updated, so the first value shown
        // already goes through the finished field.
        KrRibbonReferenceControls::SetUpPercentField(edit);
        edit->UpdateDisplay();
        return edit;
    }
    CKrImageComboBoxControlBase* combo = nullptr;
    if (imageSame(id, "KrShowClippedCombo"))
        combo = new CKrImgShowClippedCB(parent);
    else if (imageSame(id, "KrShowImageCombo"))
        combo = new CKrImgShowImageCB(parent);
    else if (imageSame(id, "KrImageTransparencyCombo"))
        combo = new CKrImgTransparencyCB(parent);
    // The lists get their tool tip here because their constructors take only a parent, unlike the
    // number fields.
    if (combo)
        combo->setToolTip(item->GetText());
    return combo;
}

// The clip split button: the clip commands of group "MAIN" that it holds.
QWidget* imageClipSplitButton(const CKrString& controlId, const CKrString& text)
{
    // Asked for control ids of any page, so null for a foreign id is the normal case.
    if (!imageSame(controlId, "KrClipControl"))
        return nullptr;
    auto* button = new CKrRibbonSplitButtonImpl(nullptr);
    button->setText(text);
    button->SetSplitButtonStyle(1);
    button->SetListStyle(3);
    // Each step may be missing, so each is tested before the next. When the definitions cannot be
    // reached, the button is still returned, just without entries, because the id has already been
    // recognised.
    CKrSystemServices* services = GetKrSystemServices();
    CKrUI* ui = services ? services->GetUI() : nullptr;
    CKrUIGroup* group = ui ? ui->GetGroup(CKrString(QStringLiteral("MAIN"))) : nullptr;
    CKrUIItemDefinitionCollection* definitions = group ? group->GetItemDefinitions() : nullptr;
    if (!definitions)
        return button;
    const int side = CKrUtils::GetRibbonSmallButtonSize().width();
    // The array gives the order of the entries. A command without a definition is left out and the
    // others keep their places.
    for (const char* id : {"ID_-CLIP_RECTANGULAR", "ID_-CLIP_POLYGONAL", "ID_-CLIP_SELECT_POLYLINE", "ID_-CLIP_DELETE"})
        if (CKrUIItemDefinition* definition = definitions->Find(CKrString(QString::fromLatin1(id))))
            button->AddItem(definition->GetIcon(side), definition->GetName(), definition->GetCommand(),
                            definition->GetDescription());
    return button;
}
} // namespace KrRibbonImageLocal

using namespace KrRibbonImageLocal;

// --- number fields ---------------------------------------------------------------------------------

CKrImageLineEditControlBase::CKrImageLineEditControlBase(const CKrString& toolTip, QWidget* parent, Getter getter,
                                                         Setter setter)
    : CKrRibbonLineEditControlBase(toolTip, parent, 0), m_getter(getter), m_setter(setter)
{
    // Hands over the address of the class descriptor function; the function itself is not called
    // here.
    WatchClass(&OdDbRasterImage::desc);
}

// Narrows the inherited selection to raster images. setControlData takes its ids from here, so it
// opens no other kind of object for writing.
OdArray<OdDbObjectId> CKrImageLineEditControlBase::GetIdArray() const
{
    return imageIdsOf(CKrRibbonLineEditControlBase::GetIdArray());
}

// Leaves the value as it came when the object is not a raster image. The setting is widened from 8
// to 32 bits, the integer type that setControlData checks for.
void CKrImageLineEditControlBase::getControlData(OdDbObjectPtr object, CKrVariant& value)
{
    if (const OdDbRasterImage* image = OdDbRasterImage::cast(object.get()))
        value = CKrVariant(qint32((image->*m_getter)()));
}

void CKrImageLineEditControlBase::setControlData(CKrVariant value)
{
    // A whole number arrives as a 32-bit integer; any other type is read as a double.
    const double number = value.GetType() == CKrVariant::kInt32 ? value.GetInt32() : value.GetDouble();
    const double up = std::ceil(number);
    // With the rounding above, 49.2 is written as 50, 100.4 becomes 101 and is cut to 100, and
    // -3.5 becomes -3 and is raised to 0. The limits also keep the number inside the signed 8-bit
    // type the setter takes, which ends at 127.
    const int written = up < 0 ? 0 : up > 100 ? 100 : int(up);
    const OdArray<OdDbObjectId> ids = GetIdArray();
    for (const OdDbObjectId& id : ids) {
        OdDbObjectPtr object;
        // An image that cannot be opened for writing is skipped and the remaining ones still get
        // the value.
        if (id.openObject(object, OdDb::kForWrite) != eOk)
            continue;
        if (OdDbRasterImage* image = OdDbRasterImage::cast(object.get()))
            (image->*m_setter)(OdInt8(written));
    }
}

// The three fields add no behaviour of their own: each passes the getter and setter of one image
// setting to the base, which does the reading and writing.
CKrImgBrightnessLE::CKrImgBrightnessLE(const CKrString& toolTip, QWidget* parent)
    : CKrImageLineEditControlBase(toolTip, parent, &OdDbRasterImage::brightness, &OdDbRasterImage::setBrightness)
{
}

CKrImgContrastLE::CKrImgContrastLE(const CKrString& toolTip, QWidget* parent)
    : CKrImageLineEditControlBase(toolTip, parent, &OdDbRasterImage::contrast, &OdDbRasterImage::setContrast)
{
}

CKrImgFadeLE::CKrImgFadeLE(const CKrString& toolTip, QWidget* parent)
    : CKrImageLineEditControlBase(toolTip, parent, &OdDbRasterImage::fade, &OdDbRasterImage::setFade)
{
}

// --- Yes/No lists ----------------------------------------------------------------------------------

CKrImageComboBoxControlBase::CKrImageComboBoxControlBase(QWidget* parent, const char* context,
                                                         OdDbRasterImage::ImageDisplayOpt option)
    : CKrRibbonComboBoxControlBase(parent), m_option(option)
{
    WatchClass(&OdDbRasterImage::desc);
    // The order of the two entries matters: GetValue and SetValue take index 0 as option off and
    // index 1 as option on.
    KrRibbonReferenceControls::AddYesNo(this, context);
}

OdArray<OdDbObjectId> CKrImageComboBoxControlBase::GetIdArray() const
{
    return imageIdsOf(CKrRibbonComboBoxControlBase::GetIdArray());
}

// The value handed out is a list index and not a flag: 1 when the option is set, 0 when it is not.
// Another kind of object leaves it unchanged.
void CKrImageComboBoxControlBase::GetValue(OdDbObjectPtr object, CKrVariant& value)
{
    if (const OdDbRasterImage* image = OdDbRasterImage::cast(object.get()))
        value = CKrVariant(qint32(image->isSetDisplayOpt(m_option) ? 1 : 0));
}

// Writes the option to each selected image in turn. One that does not open for writing is passed
// over without stopping the rest.
void CKrImageComboBoxControlBase::SetValue(int index)
{
    const OdArray<OdDbObjectId> ids = GetIdArray();
    for (const OdDbObjectId& id : ids) {
        OdDbObjectPtr object;
        if (id.openObject(object, OdDb::kForWrite) != eOk)
            continue;
        if (OdDbRasterImage* image = OdDbRasterImage::cast(object.get()))
            image->setDisplayOpt(m_option, index != 0);
    }
}

CKrImgShowClippedCB::CKrImgShowClippedCB(QWidget* parent)
    : CKrImageComboBoxControlBase(parent, "CKrImgShowClippedCB", OdDbRasterImage::kClip)
{
}

CKrImgShowImageCB::CKrImgShowImageCB(QWidget* parent)
    : CKrImageComboBoxControlBase(parent, "CKrImgShowImageCB", OdDbRasterImage::kShow)
{
}

CKrImgTransparencyCB::CKrImgTransparencyCB(QWidget* parent)
    : CKrImageComboBoxControlBase(parent, "CKrImgTransparencyCB", OdDbRasterImage::kTransparent)
{
}

// --- the family ------------------------------------------------------------------------------------

QWidget* KrRibbonImageToggleButton(CKrUIRibbonToggleButton* item)
{
    // The return type of the lambda is spelled out because its two returns, a new toggle and a
    // null pointer, have different types.
    return KrRibbonReferenceControls::Guarded([&]() -> QWidget* {
        if (item && imageSame(item->GetId(), "KrRibbonExternalRefManagerToggleButton"))
            return new CKrRibbonExternalRefManagerToggleButtonImpl(nullptr);
        return nullptr;
    });
}

KrRibbonContextualFamily KrRibbonImageFamily()
{
    // The family is a set of callbacks filled in here and returned by value. None of the lambdas
    // captures anything from this function, so they stay valid after it has returned.
    KrRibbonContextualFamily family;
    family.commandButton = [](CKrUIRibbonCommandButton* item) {
        return KrRibbonReferenceControls::MakeCommandButton(item,
                                                            {"ID_IMAGECLIP_CONTEXTUAL_RIBBON", "ID_IMAGECLIP_DELETE"});
    };
    family.propertyControl = [](CKrUIRibbonRowItem* item, QWidget* parent) {
        return KrRibbonReferenceControls::Guarded([&] { return imagePropertyControl(item, parent); });
    };
    family.toggleButton = KrRibbonImageToggleButton;
    family.galleryItem = [](const CKrString& controlId, const CKrString& text) {
        return KrRibbonReferenceControls::Guarded([&] { return imageClipSplitButton(controlId, text); });
    };
    // The image tab keeps no definitions of its own.
    family.definitionLookup = [](CKrUIGroup*, const CKrString&) -> CKrUIItemDefinition* { return nullptr; };
    return family;
}
