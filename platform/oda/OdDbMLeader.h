#pragma once
// A multileader ("MULTILEADER"): leader lines that point at a content (a
// block, a text or a tolerance), all in one plane.
//
// Read from a file it keeps every group as read and writes them back
// unchanged; its content type, plane and content come from those groups
// (the content's box is worked out from the text's place, size and lines,
// or from the block's entities). Made in code it writes a multileader of
// its own with the content type, the plane and, for a text, a text frame
// on the content's box.
#include "OdCmColor.h"
#include "OdDbProxy.h"
#include "OdGe.h"
#include "OdGiExtents.h"
#include <map>
#include <string>

// The values a multileader's settings take (the numbers of its file).
class OdDbMLeaderStyle
{
public:
    enum LeaderType
    {
        kInVisibleLeader = 0,
        kStraightLeader = 1,
        kSplineLeader = 2,
    };
    enum TextAttachmentDirection
    {
        kAttachmentHorizontal = 0,
        kAttachmentVertical = 1,
    };
    enum TextAlignmentType
    {
        kLeftAlignment = 0,
        kCenterAlignment = 1,
        kRightAlignment = 2,
    };
    // Where the text meets a leader: 0 to 8 for leaders at its left and
    // right, 9 and 10 for leaders above and below it.
    enum TextAttachmentType
    {
        kAttachmentTopOfTop = 0,
        kAttachmentMiddleOfTop = 1,
        kAttachmentMiddle = 2,
        kAttachmentMiddleOfBottom = 3,
        kAttachmentBottomOfBottom = 4,
        kAttachmentBottomLine = 5,
        kAttachmentBottomOfTopLine = 6,
        kAttachmentBottomOfTop = 7,
        kAttachmentAllLine = 8,
        kAttachmentCenter = 9,
        kAttachmentLinedCenter = 10,
    };
    enum LeaderDirectionType
    {
        kUnknownLeader = 0,
        kLeftLeader = 1,
        kRightLeader = 2,
        kTopLeader = 3,
        kBottomLeader = 4,
    };
};

class OdDbMLeader : public OdDbEntity, public OdDbDxfRawGroups
{
    ODKIT_DECLARE_MEMBERS(OdDbMLeader)

    OdDbMLeader();

    enum ContentType
    {
        kNoneContent = 0,
        kBlockContent = 1,
        kMTextContent = 2,
        kToleranceContent = 3,
    };
    ContentType contentType() const { return m_contentType; }
    void setContentType(ContentType type);
    // The plane of the leaders and the content.
    OdGePlane plane() const { return m_plane; }
    void setPlane(const OdGePlane& plane);
    // The box that holds the content (world coordinates); eNotApplicable
    // without content or when the content has no extent.
    OdResult getContentGeomExtents(OdGeExtents3d& extents) const;
    // A box set here wins over the one worked out from the content; for a
    // text content it also becomes the text's place and size in files.
    void setContentGeomExtents(const OdGeExtents3d& extents);
    // How the text attaches to the leader: 0 horizontally, 1 vertically
    // (group 271). A multileader read without the group keeps not having
    // it: setting it then changes only what this object answers.
    int textAttachmentDirection() const { return m_textAttachmentDirection; }
    void setTextAttachmentDirection(int direction);
    // The text of a text content (formatting codes as they are).
    OdString mtextContents() const { return m_text.contents; }

    // The settings of its own groups. A value set where a multileader read
    // from a file has no group changes only what this object answers.
    double arrowSize() const;
    void setArrowSize(double size);
    // The text content's height.
    double textHeight() const;
    void setTextHeight(double height);
    // The arrowhead's block; null for the default arrow.
    OdDbObjectId arrowSymbolId() const;
    void setArrowSymbolId(const OdDbObjectId& block);
    OdCmColor leaderLineColor() const;
    void setLeaderLineColor(const OdCmColor& color);
    OdDbObjectId leaderLineTypeId() const;
    void setLeaderLineTypeId(const OdDbObjectId& linetype);
    OdDbMLeaderStyle::LeaderType leaderLineType() const;
    void setLeaderLineType(OdDbMLeaderStyle::LeaderType type);
    // Where the text meets its leaders of that side (left, right, top,
    // bottom); the unknown side answers the left one and sets nothing.
    OdDbMLeaderStyle::TextAttachmentType textAttachmentType(OdDbMLeaderStyle::LeaderDirectionType side) const;
    void setTextAttachmentType(OdDbMLeaderStyle::TextAttachmentType type, OdDbMLeaderStyle::LeaderDirectionType side);
    OdDbMLeaderStyle::TextAlignmentType textAlignmentType() const;
    void setTextAlignmentType(OdDbMLeaderStyle::TextAlignmentType type);
    bool extendLeaderToText() const;
    void setExtendLeaderToText(bool extend);
    // Whether it holds a text (an MText content).
    bool hasMText() const { return m_text.present; }
    // The flow of its text as MText numbers it: 1 left to right, 3 top to
    // bottom, 5 by style; 1 without a text.
    OdInt16 mtextFlowDirection() const;
    // eNotApplicable without a text.
    OdResult setMTextFlowDirection(OdInt16 direction);

    OdString dxfName() const override { return OdString("MULTILEADER"); }
    void dxfInFields(OdDbDxfInFiler* filer) override;
    // A move (translation) only: its leader points, content and plane go
    // along; eNotApplicable for other matrices.
    OdResult transformBy(const OdGeMatrix3d& matrix) override;

private:
    // The text content as the file gives it.
    struct TextContent
    {
        bool present = false;
        OdString contents;
        OdGePoint3d location;
        OdGeVector3d direction{1.0, 0.0, 0.0};
        double height = 0.0;        // the text's height (scaled)
        double width = 0.0;         // unscaled: times the overall scale
        double definedHeight = 0.0; // unscaled
        double spacing = 1.0;
        int alignment = 1; // 1 left, 2 centre, 3 right of the location
    };
    struct BlockContent
    {
        bool present = false;
        OdUInt64 record = 0;
        OdGePoint3d position;
        OdGeVector3d normal{0.0, 0.0, 1.0};
        OdGeVector3d scale{1.0, 1.0, 1.0};
        double rotation = 0.0;
    };
    // Reads the typed values from the groups.
    void readGroups();
    // The groups of a multileader made in code.
    void makeGroups();
    // Writes the value into the group of the code within the content data
    // (outside its leaders) or, with inContext false, after it; false
    // when there is none.
    bool patchGroup(int code, bool inContext, const std::string& text);
    bool patchPoint(int code, bool inContext, const OdGePoint3d& point);
    bool textBox(OdGeExtents3d& box) const;
    // A setting: the group of the code within the content data or after
    // it, else what was set here, else the fallback.
    std::string settingText(int code, bool inContext, const char* fallback) const;
    double settingReal(int code, bool inContext, double fallback) const;
    OdInt64 settingInteger(int code, bool inContext, OdInt64 fallback) const;
    OdDbObjectId settingId(int code) const;
    void setSetting(int code, bool inContext, const std::string& text);
    bool blockBox(OdGeExtents3d& box) const;

    ContentType m_contentType = kNoneContent;
    OdGePlane m_plane{OdGePoint3d(), OdGeVector3d(1.0, 0.0, 0.0), OdGeVector3d(0.0, 1.0, 0.0)};
    OdGeExtents3d m_contentExtents; // set in code; invalid when not
    double m_scale = 1.0;
    TextContent m_text;
    BlockContent m_block;
    int m_textAttachmentDirection = 0;
    bool m_read = false; // the groups came from a file
    // Settings set here by (code, within the content data); made groups
    // take them again.
    std::map<std::pair<int, bool>, std::string> m_settings;
};
