// File-name requests: one name or a list, from the system services' file
// dialog or typed on the command line.
#include "KrCommandHistory.h"
#include "KrExpressionParser.h"
#include "KrKeywordArray.h"
#include "KrSystemServices.h"
#include "KrUserIOAnswerText.h"
#include "KrUserIOImpl.h"
#include "OdCharMapper.h"
#include <QCoreApplication>
#include <algorithm>
#include <gsl/gsl>

namespace {
// The highest code page the list request offers (the ids before CP_ANSI_1258).
constexpr int kKrFileNameLastCodePage = 43;

// A script's answer to a file dialog: its text without trailing blanks and
// line feeds, and without one pair of surrounding double quotes when it is
// longer than two characters. Any answer that is no text gives an empty text.
CKrString krFileNameScriptText(const OdResBufPtr& answer)
{
    // The null test comes first because the type is read through the pointer. A number or a point
    // queued by a script ends here as well, so the caller falls back to its default name.
    if (!answer || answer->restype() != kRtString)
        return CKrString();
    QString text = KrUserIOText::cutTyped(answer);
    // The test for more than two characters leaves a bare pair of quotes as it is, while "a" in
    // quotes (three characters) becomes a.
    if (text.size() > 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2);
    return CKrString(text);
}
} // namespace

// Makes the running expression parser, if there is one, ignore blanks while the scope lives, and
// keeps its earlier setting for the destructor. Both file-name requests create the scope before
// their notification guard, so it is destroyed after the end notification has gone out.
CKrUserIOImpl::FileNameRequestScope::FileNameRequestScope(CKrUserIOImpl& owner) : request(owner, 14)
{
    parser = CKrExpressionParser::GetStaticExpressionParser();
    if (parser) {
        parserIgnoredBlanks = parser->GetIgnoreWhiteSpace();
        parser->SetIgnoreWhiteSpace(true);
    }
}

// The stored pointer is compared before it is used, since a parser that has ended must not be
// touched. A different parser running by now keeps its own setting.
CKrUserIOImpl::FileNameRequestScope::~FileNameRequestScope()
{
    // The parser may have ended with the expression it read.
    if (parser && CKrExpressionParser::GetStaticExpressionParser() == parser)
        parser->SetIgnoreWhiteSpace(parserIgnoredBlanks);
}

// Gets names from a queued script answer or, when none is queued, from the dialog. `store`
// receives a scripted name, while `show` runs the dialog and stores its own names, so one call
// uses at most one of the two.
int CKrUserIOImpl::DialogFileNames(const CKrString& defaultName, const std::function<void(const CKrString&)>& store,
                                   const std::function<int(CKrSystemServices&)>& show)
{
    // m_lastInput still holds the keyword or text of the previous request, which must not be read
    // as the answer to this one.
    m_lastInput.clear();
    CKrSystemServices* services = GetKrSystemServices();
    // The queue is asked before the dialog opens, so a script runs through without stopping at a
    // window.
    const CKrCommandExpression answer = NextQueuedAnswer();
    if (answer.IsEmpty() || answer.GetBuffer()->restype() == kRtNone)
        return services ? show(*services) : int(kRtError);
    // A script answers in place of the dialog.
    RecordAnswer(answer);
    const int type = answer.GetBuffer()->restype();
    // A scripted cancel and a scripted error both come back as kRtError, so the caller cannot tell
    // them apart by the code.
    if (type == kRtCancel || type == kRtError)
        return kRtError;
    CKrString name = krFileNameScriptText(answer.GetBuffer());
    if (name.isEmpty())
        name = defaultName;
    // With neither a scripted name nor a default, the result is kRtKeyword, the code GetString
    // also gives for an empty answer without a default. Nothing is stored then.
    if (name.isEmpty())
        return kRtKeyword;
    store(name);
    return kRtNorm;
}

// Reads one name, from the dialog when *dialog is set and otherwise from the command line. `name`
// is what the reactors are told at the end, `*fileName` what the caller gets, so each path has to
// fill both.
int CKrUserIOImpl::GetFileName(bool* dialog, const CKrString& prompt, const CKrString& defaultName,
                               const CKrFileNameDialog& dialogArgs, CKrString* fileName)
{
    const FileNameRequestScope request(*this);
    CKrString name;
    // The error code stands until a path assigns another, so an early return or an exception is
    // reported to the reactors as a failure.
    int code = kRtError;
    NotifyReactors([this](CKrInputContextReactor* r) { r->BeginGetFileName(this); });
    const auto end =
        gsl::finally([&] { NotifyReactors([&](CKrInputContextReactor* r) { r->EndGetFileName(code, this, name); }); });
    // Tested after the begin notification, so that the reactors still see a matching end.
    if (!fileName)
        return code;
    const auto showDialog = [&] {
        return DialogFileNames(
            defaultName, [&](const CKrString& scripted) { *fileName = name = scripted; },
            [&](CKrSystemServices& services) {
                int dialogResult = kRtError;
                const int result = services.GetFileNameEx(
                    dialogResult, fileName, dialogArgs.owner, dialogArgs.type, dialogArgs.title,
                    dialogArgs.defaultName, dialogArgs.extensions, dialogArgs.dialogName, dialogArgs.filterIndex,
                    dialogArgs.folder, dialogArgs.flags, dialogArgs.codePage, nullptr, false);
                // A dialog that did not end normally leaves `name` empty, whatever it may have
                // written to `*fileName`.
                if (result == kRtNorm)
                    name = *fileName;
                return result;
            });
    };
    // The result is assigned as well as returned, because the guard reads `code` when it notifies
    // the reactors.
    if (dialog && *dialog)
        return code = showDialog();

    // The command line: a lone "~" asks the dialog instead.
    const CKrString shown = FormatTextPrompt(prompt, defaultName.isEmpty() ? nullptr : &defaultName);
    // FormatTextPrompt gives an empty text when the GUI is off, and then the plain prompt serves.
    // Blanks are allowed so that a name such as "my plan" arrives whole. GetString writes its text
    // on every outcome, so after a cancel the caller's name is empty.
    code = GetString(true, shown.isEmpty() ? prompt : shown, defaultName, &name);
    if (code == kRtNorm && name == QLatin1String("~")) {
        // The "~" is a request for the dialog and no name: without this, a cancelled dialog would
        // report "~" to the reactors.
        name.clear();
        if (dialog)
            *dialog = true;
        return code = showDialog();
    }
    *fileName = name;
    return code;
}

// Reads names into the caller's list, adding to what it already holds. Typed input gives one name
// per call, while the dialog may give several. Before the name is typed, the CODEPAGE option can
// set the code page passed in by `dialogArgs`.
int CKrUserIOImpl::GetFileNames(bool* dialog, const CKrString& prompt, const CKrString& defaultName,
                                const CKrFileNameDialog& dialogArgs, std::vector<CKrString>* fileNames)
{
    const FileNameRequestScope request(*this);
    int code = kRtError;
    const std::vector<CKrString> none;
    NotifyReactors([this](CKrInputContextReactor* r) { r->BeginGetFileNames(this); });
    // *dialog is read when the request ends, so names from a dialog opened by typing "~" are
    // logged too.
    const auto end = gsl::finally([&] {
        NotifyReactors([&](CKrInputContextReactor* r) { r->EndGetFileNames(code, this, fileNames ? *fileNames : none); });
        // Names chosen in the dialog are kept in the command history.
        if (fileNames && dialog && *dialog)
            for (const CKrString& name : *fileNames)
                CKrCommandHistory::LogString(name);
    });
    if (!fileNames)
        return code;
    const auto showDialog = [&] {
        return DialogFileNames(
            defaultName, [&](const CKrString& scripted) { fileNames->push_back(scripted); },
            [&](CKrSystemServices& services) {
                int dialogResult = kRtError;
                return services.GetFileNames(dialogResult, fileNames, dialogArgs.owner, dialogArgs.type,
                                             dialogArgs.title, dialogArgs.defaultName, dialogArgs.extensions,
                                             dialogArgs.dialogName, dialogArgs.filterIndex, dialogArgs.folder,
                                             dialogArgs.flags, dialogArgs.codePage);
            });
    };
    if (dialog && *dialog)
        return code = showDialog();

    const CKrString codePageGlobal = QStringLiteral("_CODEPAGE");
    // A request uses up the keywords that InitGet set, so this has to run again before each new
    // question for the name.
    const auto offerCodePage = [&] {
        CKrKeywordArray keywords;
        keywords.push_back(codePageGlobal,
                        CKrString(QCoreApplication::translate("CKrUserIOImpl", "CODEPAGE",
                                                              "Command Option: Codepage conversion.")));
        InitGet(0, keywords);
    };
    // FormatTextPrompt lists the keywords that are pending at that moment, so offerCodePage has to
    // come before this call.
    const auto askName = [&](CKrString& answer) {
        const CKrString shown = FormatTextPrompt(prompt, defaultName.isEmpty() ? nullptr : &defaultName);
        return GetString(true, shown.isEmpty() ? prompt : shown, defaultName, &answer);
    };
    CKrString answer;
    offerCodePage();
    code = askName(answer);
    // A keyword or empty answer asks again; "CODEPAGE" first asks for the
    // code page of the files.
    while (code == kRtKeyword) {
        // GetString also answers kRtKeyword for an empty line without a default. That is no
        // CODEPAGE, so the same question is put again.
        if (GetLastKeyword().compare(codePageGlobal, Qt::CaseInsensitive) != 0) {
            offerCodePage();
            code = askName(answer);
            continue;
        }
        // The code page of the files to read: one of the kit's code pages by
        // its description, the system code page's offered as the default.
        CKrKeywordArray pages;
        // Ids without a description are skipped, so the number of options offered can be below 43.
        for (int id = 1; id <= kKrFileNameLastCodePage; ++id) {
            OdString desc;
            if (OdCharMapper::codepageIdToDesc(OdCodePageId(id), desc) == eOk)
                pages.push_back(CKrString(desc), CKrString(desc));
        }
        // Stays empty without the system services, and the question then shows no default.
        OdString systemDesc;
        CKrSystemServices* services = GetKrSystemServices();
        if (services)
            OdCharMapper::codepageIdToDesc(OdCodePageId(services->GetSystemCodePage()), systemDesc);
        InitGet(0, pages);
        const CKrString pageDefault(systemDesc);
        const CKrString pagePrompt(QCoreApplication::translate("CKrUserIOImpl", "Input codepage"));
        const CKrString shown = FormatTextPrompt(pagePrompt, pageDefault.isEmpty() ? nullptr : &pageDefault);
        CKrString page;
        const int pageCode = GetString(true, shown.isEmpty() ? pagePrompt : shown, pageDefault, &page);
        // A description picked from the list comes back as kRtKeyword and other text as kRtNorm.
        // Both go on below, and a cancel or an error ends the whole request.
        if (pageCode == kRtCancel || pageCode == kRtError)
            return code = pageCode;
        OdCodePageId chosen = CP_UNDEFINED;
        // Text that names no code page leaves the caller's value unchanged, and the name is simply
        // asked for again.
        if (OdCharMapper::codepageDescToId(OdString(page), chosen) == eOk && dialogArgs.codePage)
            *dialogArgs.codePage = int(chosen);
        offerCodePage();
        code = askName(answer);
    }
    if (code != kRtNorm)
        return code;
    if (answer == QLatin1String("~")) {
        if (dialog)
            *dialog = true;
        return code = showDialog();
    }
    // A typed name already in the list is not added twice, yet the request still succeeds with
    // kRtNorm.
    if (std::find(fileNames->begin(), fileNames->end(), answer) == fileNames->end())
        fileNames->push_back(answer);
    return code;
}
