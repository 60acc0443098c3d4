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
#include "OdDbProxy.h"
#include "OdGe.h"
#include "OdGiExtents.h"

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
    bool blockBox(OdGeExtents3d& box) const;

    ContentType m_contentType = kNoneContent;
    OdGePlane m_plane{OdGePoint3d(), OdGeVector3d(1.0, 0.0, 0.0), OdGeVector3d(0.0, 1.0, 0.0)};
    OdGeExtents3d m_contentExtents; // set in code; invalid when not
    double m_scale = 1.0;
    TextContent m_text;
    BlockContent m_block;
    int m_textAttachmentDirection = 0;
    bool m_read = false; // the groups came from a file
};
