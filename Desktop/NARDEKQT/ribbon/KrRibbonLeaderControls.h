#pragma once
// The controls of the "Leader Selection" and "Multileader Selection" tabs:
// sizes, arrowheads, leader shapes and the attachment of the text, over
// the selected leaders and multileaders.
#include "KrRibbonButtonLineEdit.h"
#include "KrRibbonComboBoxes.h"
#include "KrRibbonPropertyControls.h"
#include <QMetaType>

class CKrUIRibbonRowItem;

// Item data of the line type list: the record's id.
Q_DECLARE_METATYPE(OdDbObjectId)

// --- leaders -------------------------------------------------------------------------------------

class CKrLeaderLineEditControlBase : public CKrRibbonLineEditControlBase
{
    Q_OBJECT
public:
    CKrLeaderLineEditControlBase(const CKrString& toolTip, QWidget* parent);
};

// DIMASZ.
class CKrLeaderArrowSizeLE : public CKrLeaderLineEditControlBase
{
    Q_OBJECT
public:
    using CKrLeaderLineEditControlBase::CKrLeaderLineEditControlBase;
    void getControlData(OdDbObjectPtr object, CKrVariant& value) override;
    void setControlData(CKrVariant value) override;
};

// DIMSCALE; 0 and disabled for annotative leaders, whose scale is the
// annotation scale's.
class CKrLeaderDimScaleEdit : public CKrLeaderLineEditControlBase
{
    Q_OBJECT
public:
    using CKrLeaderLineEditControlBase::CKrLeaderLineEditControlBase;
    void getControlData(OdDbObjectPtr object, CKrVariant& value) override;
    void setControlData(CKrVariant value) override;
    void UpdateDisplay() override;
};

// DIMGAP.
class CKrLeaderTextOffsetEdit : public CKrLeaderLineEditControlBase
{
    Q_OBJECT
public:
    using CKrLeaderLineEditControlBase::CKrLeaderLineEditControlBase;
    void getControlData(OdDbObjectPtr object, CKrVariant& value) override;
    void setControlData(CKrVariant value) override;
};

class CKrLeaderArrowComboBoxControlBase : public CKrQtRibbonArrowComboBox
{
    Q_OBJECT
public:
    explicit CKrLeaderArrowComboBoxControlBase(QWidget* parent);
};

// DIMLDRBLK.
class CKrLeaderArrowCombo : public CKrLeaderArrowComboBoxControlBase
{
    Q_OBJECT
public:
    using CKrLeaderArrowComboBoxControlBase::CKrLeaderArrowComboBoxControlBase;
    void GetValue(OdDbObjectPtr object, CKrVariant& value) override;
    void SetValue(CKrVariant value) override;
};

class CKrLeaderComboBoxControlBase : public CKrRibbonComboBoxControlBase
{
    Q_OBJECT
public:
    explicit CKrLeaderComboBoxControlBase(QWidget* parent);
    // Objects that are not leaders do not count.
    bool IsVaries() override;
};

// Line or spline, with or without arrow: the index is 1 for a spline plus
// 2 for an arrowhead.
class CKrLeaderTypeCombo : public CKrLeaderComboBoxControlBase
{
    Q_OBJECT
public:
    explicit CKrLeaderTypeCombo(QWidget* parent);
    void GetValue(OdDbObjectPtr object, CKrVariant& value) override;
    void SetValue(int index) override;
};

class CKrLeaderAnnotativeScaleButtonLineEdit : public CKrRibbonButtonLineEditBase
{
    Q_OBJECT
public:
    explicit CKrLeaderAnnotativeScaleButtonLineEdit(QWidget* parent) : CKrRibbonButtonLineEditBase(parent, nullptr, false) {}
    void objectModified(const OdDbDatabase* database, const OdDbObject* object) override;
};

// The leader tab's control of the item (id compared ignoring case), or null.
QWidget* CreateLeaderControl(CKrUIRibbonRowItem* item, QWidget* parent);

// --- multileaders --------------------------------------------------------------------------------

class CKrMLeaderLineEditControlBase : public CKrRibbonLineEditControlBase
{
    Q_OBJECT
public:
    CKrMLeaderLineEditControlBase(const CKrString& toolTip, QWidget* parent);
};

class CKrMleaderArrowSizeLE : public CKrMLeaderLineEditControlBase
{
    Q_OBJECT
public:
    using CKrMLeaderLineEditControlBase::CKrMLeaderLineEditControlBase;
    void getControlData(OdDbObjectPtr object, CKrVariant& value) override;
    void setControlData(CKrVariant value) override;
};

// The text height; a height of 0 is refused by the multileader, so the
// field refuses it with a message.
class CKrMleaderHeightLE : public CKrMLeaderLineEditControlBase
{
    Q_OBJECT
public:
    using CKrMLeaderLineEditControlBase::CKrMLeaderLineEditControlBase;
    void getControlData(OdDbObjectPtr object, CKrVariant& value) override;
    void setControlData(CKrVariant value) override;
};

class CKrMLeaderArrowComboBoxControlBase : public CKrQtRibbonArrowComboBox
{
    Q_OBJECT
public:
    explicit CKrMLeaderArrowComboBoxControlBase(QWidget* parent);
};

class CKrMleaderArrowCB : public CKrMLeaderArrowComboBoxControlBase
{
    Q_OBJECT
public:
    using CKrMLeaderArrowComboBoxControlBase::CKrMLeaderArrowComboBoxControlBase;
    void GetValue(OdDbObjectPtr object, CKrVariant& value) override;
    void SetValue(CKrVariant value) override;
};

// A list over one setting of the selected multileaders: read maps the
// multileader to an index, write the index to the multileader.
class CKrMLeaderComboBoxControlBase : public CKrRibbonComboBoxControlBase
{
    Q_OBJECT
public:
    explicit CKrMLeaderComboBoxControlBase(QWidget* parent);
    // Objects that are not multileaders do not count.
    bool IsVaries() override;
    void GetValue(OdDbObjectPtr object, CKrVariant& value) override;
    void SetValue(int index) override;

protected:
    // The index of the multileader's setting (-1: none); false when the
    // index stands for nothing and is not written.
    virtual int ReadIndex(const class OdDbMLeader& leader) = 0;
    virtual bool WriteIndex(class OdDbMLeader& leader, int index) = 0;
};

class CKrMleaderTypeCB : public CKrMLeaderComboBoxControlBase
{
    Q_OBJECT
public:
    explicit CKrMleaderTypeCB(QWidget* parent);

protected:
    int ReadIndex(const OdDbMLeader& leader) override;
    bool WriteIndex(OdDbMLeader& leader, int index) override;
};

class CKrMleaderAttachmentTypeCB : public CKrMLeaderComboBoxControlBase
{
    Q_OBJECT
public:
    explicit CKrMleaderAttachmentTypeCB(QWidget* parent);

protected:
    int ReadIndex(const OdDbMLeader& leader) override;
    bool WriteIndex(OdDbMLeader& leader, int index) override;
};

class CKrMleaderJustifyCB : public CKrMLeaderComboBoxControlBase
{
    Q_OBJECT
public:
    explicit CKrMleaderJustifyCB(QWidget* parent);

protected:
    int ReadIndex(const OdDbMLeader& leader) override;
    bool WriteIndex(OdDbMLeader& leader, int index) override;
};

class CKrMleaderExtensionCB : public CKrMLeaderComboBoxControlBase
{
    Q_OBJECT
public:
    explicit CKrMleaderExtensionCB(QWidget* parent);

protected:
    int ReadIndex(const OdDbMLeader& leader) override;
    bool WriteIndex(OdDbMLeader& leader, int index) override;
};

// The flow of the text; disabled for a multileader without text.
class CKrMleaderDirectionCB : public CKrMLeaderComboBoxControlBase
{
    Q_OBJECT
public:
    explicit CKrMleaderDirectionCB(QWidget* parent);

protected:
    int ReadIndex(const OdDbMLeader& leader) override;
    bool WriteIndex(OdDbMLeader& leader, int index) override;
};

// The line types of the active drawing, by name (item data: the record's
// id).
class CKrMleaderLineTypeCB : public CKrMLeaderComboBoxControlBase
{
    Q_OBJECT
public:
    explicit CKrMleaderLineTypeCB(QWidget* parent);
    void SetValue(int index) override;

protected:
    int ReadIndex(const OdDbMLeader& leader) override;
    bool WriteIndex(OdDbMLeader& leader, int index) override;
};

// Where the text meets the leaders of one side. Every pick is written once,
// by the base's pick inside its undo step and transaction. Enabled while
// the selected multileaders attach their text alike and in this side's
// direction (left and right: horizontally; top and bottom: vertically).
class CKrMleaderSideAttachmentCB : public CKrRibbonLeaderAttachmentComboBox
{
    Q_OBJECT
public:
    // side: the multileader style's leader direction type, 1 to 4.
    CKrMleaderSideAttachmentCB(QWidget* parent, int side);
    bool ValidateObjectType(OdDbDatabase* database, OdRxClass* cls) override;
    bool IsVaries() override;
    void GetValue(OdDbObjectPtr object, CKrVariant& value) override;
    void SetValue(int index) override;
    void SetAttachment(CKrVariant value) override;
    void Update() override;
    int Side() const { return m_side; }

private:
    bool Vertical() const { return m_side == 3 || m_side == 4; }
    int m_side;
};

class CKrMleaderLeftAttachmentCB : public CKrMleaderSideAttachmentCB
{
    Q_OBJECT
public:
    explicit CKrMleaderLeftAttachmentCB(QWidget* parent) : CKrMleaderSideAttachmentCB(parent, 1) {}
};

class CKrMleaderRightAttachmentCB : public CKrMleaderSideAttachmentCB
{
    Q_OBJECT
public:
    explicit CKrMleaderRightAttachmentCB(QWidget* parent) : CKrMleaderSideAttachmentCB(parent, 2) {}
};

class CKrMleaderTopAttachmentCB : public CKrMleaderSideAttachmentCB
{
    Q_OBJECT
public:
    explicit CKrMleaderTopAttachmentCB(QWidget* parent) : CKrMleaderSideAttachmentCB(parent, 3) {}
};

class CKrMleaderBottomAttachmentCB : public CKrMleaderSideAttachmentCB
{
    Q_OBJECT
public:
    explicit CKrMleaderBottomAttachmentCB(QWidget* parent) : CKrMleaderSideAttachmentCB(parent, 4) {}
};

class CKrMleaderAnnotativeScaleButtonLineEdit : public CKrRibbonButtonLineEditBase
{
    Q_OBJECT
public:
    explicit CKrMleaderAnnotativeScaleButtonLineEdit(QWidget* parent) : CKrRibbonButtonLineEditBase(parent, nullptr, false) {}
    void objectModified(const OdDbDatabase* database, const OdDbObject* object) override;
};

// The multileader tab's control of the item (id compared ignoring case),
// or null.
QWidget* CreateMultileaderControl(CKrUIRibbonRowItem* item, QWidget* parent);
