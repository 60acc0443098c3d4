#pragma once
// What the commands of the module share: the document and prompts of the
// running command, host variables, messages.
#include "KrCommandToken.h"
#include "KrDatabase.h"
#include "KrDialogFolderContext.h"
#include "KrDocumentManager.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "OdEdCommandStack.h"
#include "OdError.h"
#include "OdSmartPtr.h"
#include <QCoreApplication>
#include <QStringList>

class CKrEdInputTracker;
class OdGsView;
class OdDbBlockTableRecord;
class OdDbEntity;

namespace KrExt {

inline QString tr(const char* text)
{
    return QCoreApplication::translate("KrExtCommands", text);
}

// The command's document and its user-input service; an OdError when the
// command runs outside a document.
struct Run
{
    CKrCommandContext* context = nullptr;
    CKrDocument* document = nullptr;
    CKrUserIO* io = nullptr;
    CKrSystemServices* services = nullptr;

    // Without a document (a command that runs without one) there is no
    // input service: the answers are the words that follow the command in
    // its expression (a script's or a macro's lines), and messages go to
    // the command line of the program.
    Run(OdEdCommandContext* ctx, bool withoutDocument);
    CKrDocumentManager& Documents() const { return services->GetDocumentManager(); }
    // A message on the command line, on a line of its own.
    void Say(const QString& text) const;
    // Every prompt below starts a line of its own (after a pick, which
    // ends no line, it would run on from the prompt before).
    // A text answer through the user-input service's string request: what
    // was typed (blanks trimmed), a whole number handed in as its digits;
    // empty for Enter; cancel throws OdEdCancel. With `allowSpaces` a
    // blank is part of the answer (only Enter ends it).
    QString Ask(const QString& prompt, bool allowSpaces = false) const;
    // An angle in degrees typed at the prompt; the default for Enter. Asked
    // again until the answer is a number.
    double AskDegrees(const QString& prompt, double defaultDegrees) const;
    // One of the keywords (any unambiguous beginning, any letter case, with
    // or without a leading "_"), or the default for Enter; asked again
    // until the answer is one. Other answers are allowed through when
    // `otherAllowed` (the keyword list then answers an empty string and the
    // text is in `other`).
    QString AskKeyword(const QString& prompt, const QStringList& keywords, const QString& defaultKeyword,
                       QString* other = nullptr) const;
    // A point; cancel throws OdEdCancel; false for Enter.
    bool AskPoint(const QString& prompt, OdGePoint3d& point) const;
    // The opposite corner of a rectangle from its first corner, which
    // follows the cursor meanwhile; as AskPoint.
    bool AskCorner(const QString& prompt, const OdGePoint3d& first, OdGePoint3d& point) const;

    // What a point or distance request of a drawing command was answered
    // with.
    enum class Reply
    {
        Value,   // a point or a distance
        Keyword, // one of the request's keywords (in `keyword`)
        Enter,   // an empty answer
    };
    // A point through the point request of the document's user input, with
    // the keywords offered (their names as the prompt shows them): picked
    // with the running object snaps or typed; with a base point the rubber
    // band runs from it and relative input starts there; the preview, when
    // given, follows the cursor meanwhile. Cancel throws OdEdCancel.
    Reply AskPoint(const QString& prompt, const QStringList& keywords, const OdGePoint3d* base, OdGePoint3d& point,
                   QString* keyword = nullptr, CKrEdInputTracker* preview = nullptr) const;
    // A distance above 0 (or 0 too, when `zeroAllowed`), typed or shown by
    // two points (the first may be the base point); the default answers
    // Enter when given; the preview as for AskPoint. Cancel throws
    // OdEdCancel.
    Reply AskDistance(const QString& prompt, const QStringList& keywords, const OdGePoint3d* base,
                      const double* defaultValue, double& distance, QString* keyword = nullptr,
                      CKrEdInputTracker* preview = nullptr, bool zeroAllowed = false) const;
    // One entity picked at the prompt and the point it was picked at (a
    // typed point picks there), with the keywords offered; a pick that
    // finds nothing asks again. The entities picked before the command stay
    // as they are. Cancel throws OdEdCancel.
    Reply PickEntity(const QString& prompt, const QStringList& keywords, OdDbObjectId& id, OdGePoint3d& point,
                     QString* keyword = nullptr) const;
    // Entities of the drawing chosen at the selection prompt, until an
    // empty answer; with `pickfirst` the entities picked before the command
    // are taken at once when there are any (and let go of). Cancel throws
    // OdEdCancel.
    std::vector<OdDbObjectId> SelectEntities(const QString& prompt, bool pickfirst) const;
    // Yes, No or Cancel ("Yes", "No"; Cancel throws OdEdCancel): a question
    // on the command line; a dialog instead when FILEDIA is on, no script
    // runs and the program has its main window.
    QString AskYesNoCancel(const QString& question) const;

    // A file name. With FILEDIA on and the program's main window the file
    // dialog of the system services asks (an answer that a script or a
    // macro queued stands in for it); otherwise the command line asks, with
    // the keywords as the prompt's options, and a lone "~" opens the dialog
    // there. Without a document the next word of the command's expression
    // answers, or the dialog when there is none. Cancel throws OdEdCancel.
    struct FileNameQuestion
    {
        QString message;      // the prompt's message, without options
        QString defaultName;  // the answer of an empty line (may be empty)
        bool save = false;    // a save dialog (else an open dialog)
        QStringList keywords; // options offered on the command line
        QString extensions = QStringLiteral("dxf;dwg"); // the dialog's file types (as CKrFileDialog takes them)
        int filterIndex = 0;  // the file type the dialog offers first
        bool commandLine = false; // asked on the command line whatever FILEDIA says
        // The keywords are named in the prompt's own line ("… or [Read-only]"),
        // as the other requests show theirs, instead of an options line.
        bool keywordsInPrompt = false;
        // The dialog starts in the system services' folder of this kind (0
        // open, 4 script, 6 save, ...) and tells them the folder of the file
        // chosen in it; -1: the dialog's own start. A save names the
        // drawing it saves (its own folder, or the remembered one).
        int folderKind = -1;
        const CKrDialogFolderContext* folderContext = nullptr;
    };
    struct FileNameAnswer
    {
        QString name;    // empty for a keyword or an empty line
        QString keyword; // the keyword chosen, or empty
        bool dialog = false; // the dialog (or the answer standing in for it) gave the name
        int filterIndex = -1; // the dialog's file type at the end; -1 without the dialog
    };
    FileNameAnswer AskFileName(const FileNameQuestion& question) const;
};

// The keyword that the answer names, or empty (ambiguous or none): the
// whole keyword, its shortcut (the letters before its first small one), or
// a beginning that only one keyword has; any letter case.
QString MatchKeyword(const QString& answer, const QStringList& keywords);

// A host variable as a text.
QString HostText(const char* name);

// The program's drawing of the document, or null.
CKrDatabase* DatabaseOf(CKrDocument* document);
// The drawing has changes not saved (DBMOD).
bool IsChanged(CKrDocument* document);
// The name of the document's drawing as users see it (no folder).
QString ShownName(CKrDocument* document);

// The space the drawing of the command works in: model space, or the
// sheet's block, open for write; an OdError when there is none.
OdSmartPtr<OdDbBlockTableRecord> WorkingSpace(const Run& run);
// A new block of that name (no block of the drawing may have it) with its
// base point, empty; its id.
OdDbObjectId AddBlock(OdDbDatabase* database, const QString& name, const OdGePoint3d& base);
// Adds the entity to the working space with the drawing's current
// properties; its id.
OdDbObjectId AddEntity(const Run& run, OdDbEntity* entity);

// The module's commands by area; each adds its commands to the list.
void AddDocumentCommands(std::vector<OdEdCommandPtr>& commands);
void AddViewCommands(std::vector<OdEdCommandPtr>& commands);
void AddUndoCommands(std::vector<OdEdCommandPtr>& commands);
void AddSelectCommands(std::vector<OdEdCommandPtr>& commands);
// LINE, CIRCLE, HATCH, the erasing command "_DELETE" (ERASE), MOVE and COPY
// (KrExtDrawCommands.cpp).
void AddDrawCommands(std::vector<OdEdCommandPtr>& commands);
// The block-making commands "_MAKEBLOCK" and "_-MAKEBLOCK" (BLOCK, -BLOCK),
// the drawing-export commands "_EXPORTDRAWING" and "_-EXPORTDRAWING"
// (WBLOCK, -WBLOCK), INSERT (-INSERT) and ATTSYNC (KrExtBlockCommands.cpp).
void AddBlockCommands(std::vector<OdEdCommandPtr>& commands);
// REFEDIT, REFSET and REFCLOSE (a block reference's block edited in
// place), BEDIT and BCLOSE (the block editor), and the custom-block
// utilities that keep the block editor of each drawing
// (KrExtInPlaceEditCommands.cpp).
void AddInPlaceEditCommands(std::vector<OdEdCommandPtr>& commands);
void RegisterBlockEditor(bool on);
// BOX, CYLINDER, EXTRUDE, REVOLVE, SWEEP, LOFT, SLICE, SECTION and MASSPROP
// (KrExtSolidCommands.cpp).
void AddSolidCommands(std::vector<OdEdCommandPtr>& commands);
// UCS (KrExtUcsCommands.cpp).
void AddUcsCommands(std::vector<OdEdCommandPtr>& commands);
// FILLET and CHAMFER (KrExtCornerCommands.cpp).
void AddCornerCommands(std::vector<OdEdCommandPtr>& commands);
// PLOT and -PLOT, the current layout into a PDF file or on the printer
// (KrExtPlotCommands.cpp).
void AddPlotCommands(std::vector<OdEdCommandPtr>& commands);
// SHEET_CONTROL, SHEETMODE and MODELMODE (KrExtLayoutCommands.cpp).
void AddLayoutCommands(std::vector<OdEdCommandPtr>& commands);
// After undo and redo: when the drawing's current layout is no longer the
// one its view shows, the host's layout manager tells of the switch (the
// document shows it, its tabs and the status bar follow).
void ShowCurrentLayout(CKrDocument* document);
// ANNOTATIVEINTERNAL (KrExtAnnotationCommands.cpp).
void AddAnnotationCommands(std::vector<OdEdCommandPtr>& commands);
// ACTRECORD, ACTSTOP, ACTUSERMESSAGE, ACTUSERINPUT and ACTBASEPOINT, the
// action recorder's commands (KrExtActionCommands.cpp).
void AddActionCommands(std::vector<OdEdCommandPtr>& commands);
// APPLOAD and -APPLOAD (KrExtAddinCommands.cpp).
void AddAddinCommands(std::vector<OdEdCommandPtr>& commands);
// IMAGEMENU, the dialog of a customization group's image menu
// (KrExtImageMenu.cpp).
void AddImageMenuCommands(std::vector<OdEdCommandPtr>& commands);
// PROPERTIES, TEXTEDIT, -TOOLBAR, CUILOAD, CUIUNLOAD and PROXYSETTINGS, the
// commands of the program's palettes, toolbars, customization and proxy
// (KrExtUICommands.cpp).
void AddUICommands(std::vector<OdEdCommandPtr>& commands);

// A ZOOM scale answer: a number alone (a height where one is asked for,
// else a factor), followed by X (relative to what is shown) or by XP
// (relative to the paper of a layout viewport); any letter case. False for
// anything but a positive number.
enum class ZoomScale
{
    Plain,
    Shown,
    Paper
};
bool ParseZoomScale(const QString& text, double& factor, ZoomScale& scale);
// Shows the point in the view's middle with the visible height (the view's
// direction and aspect kept).
void ShowCentered(OdGsView* view, const OdGePoint3d& center, double height);

// The view commands keep each document's previous views until it goes.
void ForgetViews(CKrDocument* document);

// What a geometry drop does with the dragged entities of `from` in `to`:
// `move` within one drawing moves them by the offset, else they are copied
// into `space` (a layout's block of `to`) moved by the offset, with what
// they name that `to` lacks. Answers how many could not be dropped: a
// kind that is not copied or cannot take the move, a viewport dropped
// anywhere but onto a sheet, another modeler's solid or surface that is to
// move. A proxy among them (or in a block they use) throws OdError 209
// before anything changes.
int DropEntities(OdDbDatabase* from, OdDbDatabase* to, OdDbBlockTableRecord* space,
                 const OdArray<OdDbObjectId>& ids, const OdGeVector3d& offset, bool move);
// DropEntities for a command: a proxy among the entities refuses the whole
// command with "Command rejected due to proxy entities." and answers -1.
int DropEntitiesOrRefuse(const Run& run, OdDbDatabase* from, OdDbDatabase* to, OdDbBlockTableRecord* space,
                         const OdArray<OdDbObjectId>& ids, const OdGeVector3d& offset, bool move);

// A command of the module whose body is a function.
// The command processor's flag of commands that run while no document is
// open (NEW, OPEN, HELP, QUIT).
constexpr OdInt32 kRunsWithoutDocument = 0x40000000;

class Command : public OdEdCommand
{
public:
    using Body = void (*)(const Run& run);
    // Without a local name the command is typed by its global name.
    Command(const char* name, Body body, OdInt32 flags = kNoFlags, const char* localName = nullptr)
        : m_name(name), m_localName(localName), m_body(body), m_flags(flags)
    {
    }
    const OdString groupName() const override;
    const OdString globalName() const override { return OdString(m_name); }
    const OdString localName() const override { return OdString(m_localName ? m_localName : m_name); }
    OdInt32 flags() const override { return m_flags; }
    void execute(OdEdCommandContext* ctx) override
    {
        const Run run(ctx, (m_flags & kRunsWithoutDocument) != 0);
        m_body(run);
    }

private:
    const char* m_name;
    const char* m_localName;
    Body m_body;
    OdInt32 m_flags;
};

OdEdCommandPtr MakeCommand(const char* name, Command::Body body, OdInt32 flags = OdEdCommand::kNoFlags,
                           const char* localName = nullptr);
// A command of another name that runs the command of that global name
// through the command stack, so that whoever watches commands sees that
// one start and end as with any command.
OdEdCommandPtr MakeAlias(const char* name, const char* globalName, OdInt32 flags = OdEdCommand::kNoFlags);

} // namespace KrExt
