// The commands that reach the program's user interface: PROPERTIES shows
// the properties palette, TEXTEDIT edits the text of a text, a multiline
// text or a dimension.
#include "KrExtCommandsSupport.h"
#include "KrMainFrame.h"
#include "OdDbEntities.h"
#include "OdDbHatch.h"

using namespace KrExt;

namespace {

// --- PROPERTIES ------------------------------------------------------------------------------

void propertiesCommand(const Run& run)
{
    CKrMainFrame* frame = run.services->GetMainFrame();
    if (!frame) {
        run.Say(tr("The properties palette needs the program's main window."));
        return;
    }
    frame->ShowPropertiesWindow(true);
}

// --- TEXTEDIT --------------------------------------------------------------------------------

// The text an entity shows that TEXTEDIT edits; false for other kinds.
bool editableText(const OdDbEntity* entity, QString& text)
{
    if (const auto* single = dynamic_cast<const OdDbText*>(entity))
        text = QString(single->textString());
    else if (const auto* multi = dynamic_cast<const OdDbMText*>(entity))
        text = QString(multi->contents());
    else if (const auto* dimension = dynamic_cast<const OdDbDimension*>(entity))
        text = QString(dimension->dimensionText());
    else
        return false;
    return true;
}

void setEditableText(OdDbEntity* entity, const QString& text)
{
    const OdString value(text);
    if (auto* single = dynamic_cast<OdDbText*>(entity))
        single->setTextString(value);
    else if (auto* multi = dynamic_cast<OdDbMText*>(entity))
        multi->setContents(value);
    else if (auto* dimension = dynamic_cast<OdDbDimension*>(entity))
        dimension->setDimensionText(value);
}

// The new text of one entity, asked on the command line with the present
// text offered for Enter; blanks belong to the text, so only Enter ends it.
// False (and the text left alone) for Enter.
bool askText(const Run& run, const QString& present, QString& text)
{
    CKrString answer;
    const int code = run.io->GetString(true, CKrString(tr("\nEnter new text <%1>: ").arg(present)), CKrString(),
                                       &answer);
    if (code == kRtCancel || code == kRtError)
        throw OdEdCancel();
    text = QString(answer);
    return code == kRtNorm && !text.isEmpty() && text != present;
}

void textEditCommand(const Run& run)
{
    const std::vector<OdDbObjectId> ids = run.SelectEntities(tr("Select an annotation object: "), true);
    int edited = 0;
    int others = 0;
    for (const OdDbObjectId& id : ids) {
        OdDbEntityPtr read = OdDbEntity::cast(id.openObject(OdDb::kForRead).get());
        QString present;
        if (read.isNull() || !editableText(read.get(), present)) {
            ++others;
            continue;
        }
        QString text;
        if (!askText(run, present, text))
            continue;
        read.release();
        OdDbEntityPtr entity = OdDbEntity::cast(id.openObject(OdDb::kForWrite).get());
        if (entity.isNull()) {
            run.Say(tr("The object is on a locked layer."));
            continue;
        }
        setEditableText(entity.get(), text);
        ++edited;
    }
    if (others > 0)
        run.Say(tr("%1 object(s) hold no text to edit.").arg(others));
    if (edited > 0)
        run.document->Redraw();
}

} // namespace

namespace KrExt {
void AddUICommands(std::vector<OdEdCommandPtr>& commands)
{
    const OdInt32 noMarker = OdEdCommand::kNoUndoMarker;
    commands.push_back(MakeCommand("PROPERTIES", propertiesCommand, noMarker | OdEdCommand::kTransparent));
    commands.push_back(MakeCommand("TEXTEDIT", textEditCommand, OdEdCommand::kUsePickset));
}
} // namespace KrExt
