// A random-mutation driver for the program's readers of outside input,
// built with the address and undefined-behaviour sanitizers. One source,
// five drivers:
//
//   settingsfuzz  the settings XML reader and writer (KR_FUZZ_SETTINGS)
//   inifuzz       the guarded INI reader (KR_FUZZ_INI)
//   lispfuzz      the LISP engine's reader, printer and evaluator (KR_FUZZ_LISP)
//   dclfuzz       the DCL library's reader of dialog files (KR_FUZZ_DCL)
//   macrofuzz     the reader and writer of action macro files (KR_FUZZ_MACRO)
//
// <driver> [--seconds N | --iterations N] [--seed N] [--seeds DIR]... [--out DIR]
//
// Takes the files of the seed folders and a few of its own, mutates them at
// random (bytes, cuts, repeats, tokens of the format, deep nesting, huge
// counts) and reads each result. What must hold is the driver's check
// below; a failed check, an exception, a hang (60 seconds of the process's
// CPU time on one input) or a sanitizer report saves the input to DIR (by default the current folder)
// as <driver>-<seed>-<iteration> and ends the run with a failure. The same
// seed gives the same inputs; --iterations reads that many (the seeds
// first) whatever the machine's speed, --seconds for as long as asked.
#include "KrFuzzDriver.h"
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>
#include <sanitizer/common_interface_defs.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

#if defined(KR_FUZZ_SETTINGS)
#include "KrSettingsXml.h"
extern const char* const kDriver = "settingsfuzz";
#elif defined(KR_FUZZ_INI)
#include "KrIniFile.h"
extern const char* const kDriver = "inifuzz";
#elif defined(KR_FUZZ_LISP)
#include "KrLispEngine.h"
extern const char* const kDriver = "lispfuzz";
#elif defined(KR_FUZZ_DCL)
#include "KrDCL.h"
#include <QRegularExpression>
#include <QTemporaryDir>
extern const char* const kDriver = "dclfuzz";
#elif defined(KR_FUZZ_MACRO)
#include "KrActionMacroImpl.h"
#include <QTemporaryDir>
extern const char* const kDriver = "macrofuzz";
#else
#error "define KR_FUZZ_SETTINGS, KR_FUZZ_INI, KR_FUZZ_LISP, KR_FUZZ_DCL or KR_FUZZ_MACRO"
#endif

namespace {
using namespace krfuzz;

// Qt's reader warns about every unreadable value: quiet, the driver checks.
void dropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

#if defined(KR_FUZZ_SETTINGS)
const char* const kOwnSeeds[] = {
    "<settings><group name=\"a\"><setting type=\"int\" name=\"b\" value=\"1\"/></group></settings>",
    "<settings><setting type=\"QVariantList\" name=\"l\"><setting type=\"QVariantList\" name=\"list_element_0\">"
    "<setting type=\"QString\" name=\"list_element_0\" value=\"x\"/></setting></setting></settings>",
};
const char* const kTokens[] = {
    "<group name=\"g\">", "</group>", "<setting type=\"int\" name=\"k\" value=\"1\"/>", "<setting type=\"QVariantList\" name=\"list_element_0\">",
    "</setting>", "type=\"QByteArray\"", "type=\"QVariantList\"", "type=\"double\"", "type=\"nonsense\"", "name=\"list_element_99999999999\"",
    "name=\"\"", "name=\"A/B\\\\c\"", "value=\"&amp;&lt;\"", "<!DOCTYPE settings [<!ENTITY e \"eeeeeeeeee\">]>", "&e;",
    "<?xml version=\"1.0\"?>", "<![CDATA[x]]>", "<!-- c -->", "\xff\xfe", "&#0;", "&#x110000;"};
#elif defined(KR_FUZZ_LISP)
const char* const kOwnSeeds[] = {
    "(defun c:hello (a / b) (setq b '(1 . 2)) (princ \"hi\\n\\101\"))",
    ";| block |; (list 1 -1 .5 1e3 2147483648 c:x \"a\\\"b\\\\c\") ; end\n'(a (b (c)))",
};
const char* const kTokens[] = {"(", ")", "'", "\"", "\\", ";", ";|", "|;", " . ", ".", "\n", "\\777", "\\0",
                               "1e", "e308", "1e400", "-", "+.5", "nil", "T", "c:", "2147483647", "99999999999999999999",
                               "\xc3\xa9", "\xff", "\r\n", "|",
                               // calls with odd numbers, huge strings and deep structures
                               "(setq s (strcat s s s s))", "(repeat 30 ", "(while ", "(fix 1e300)", "(fix -2147483648.5)",
                               "(itoa -2147483648)", "(/ -2147483648 -1)", "(rem -2147483648 -1)", "(expt 2 31)",
                               "(expt -1e308 0.5)", "(atoi \"-99999999999\")", "(substr \"abc\" 2147483647 2147483647)",
                               "(chr 65535)", "(chr -1)", "(nth 2147483647 '(1))", "(abs -2147483648)", "(1- -2147483648)",
                               "(* 65536 65536)", "(sqrt -1)", "(log 0)", "(atof \"1e999\")", "(float 2147483647)",
                               "(defun f (n) (f n))", "(f 1)", "(defun *error* (m) (princ m))", "(eval '",
                               "(apply 'strcat ", "(mapcar '1+ ", "(read \"", "(vl-catch-all-apply '", "(lambda (x / y) ",
                               "(setq s \"0123456789abcdef\")", "(setq l (list l l))", "(equal l l)", "(subst l 1 l)", "(reverse l)", "(append l l)"};
#elif defined(KR_FUZZ_DCL)
const char* const kOwnSeeds[] = {
    "a : dialog { label = \"A\"; : row { : edit_box { key = \"e\"; width = 10; action = \"(done_dialog 1)\"; } }"
    " ok_cancel; }\nproto : button { key = \"p\"; }\n",
    "/* c */ b : dialog { : list_box { key = \"l\"; list = \"a\\nb\\\"c\"; height = 1e300; } // x\n ok_only; }",
};
const char* const kTokens[] = {"{", "}", ":", ";", "=", "\"", "\\", "\\\"", "/*", "*/", "//", "\n", "dialog",
                               "x : dialog {", ": row {", ": button { key = \"k\"; }", "key = \"k\";", "ok_cancel;",
                               "ok_only;", "width = 1e300;", "height = -1e308;", "width = nan;", "@include \"x\";",
                               "action = \"(done_dialog 1)\";", "label = \"", "\xc3\xa9", "\xff", "\r\n"};
#elif defined(KR_FUZZ_MACRO)
const char* const kOwnSeeds[] = {
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<macro name=\"m\">\n"
    " <action type=\"command\" name=\"LINE\" action_macro=\"1\">\n"
    "  <action type=\"input\" mode=\"1\" return_status=\"5100\" raw_input=\"0,0\""
    " result=\"AAATkT/wAAAAAAAAQAAAAAAAAABACAAAAAAAAA==\"/>\n"
    "  <action type=\"selection\" mode=\"1\" return_status=\"5100\"><interaction mode=\"2\">"
    "<point data=\"AAATkT/wAAAAAAAAQAAAAAAAAABACAAAAAAAAA==\"/></interaction></action>\n"
    "  <action type=\"input\" mode=\"0\" return_status=\"5000\"/>\n"
    " </action>\n <action type=\"property\" name=\"Color\" category=\"General\" value=\"AAAA\" tag=\"\"/>\n"
    "</macro>\n",
};
const char* const kTokens[] = {
    "<action type=\"command\" name=\"C\">", "</action>", "<action type=\"input\" mode=\"1\" return_status=\"5100\"/>",
    "<action type=\"selection\" mode=\"2\">", "<interaction mode=\"12\">", "</interaction>", "<point data=\"AAATkQ==\"/>",
    "result=\"AAATjf/wAAAAAAAA\"", "result=\"AAATjQAAAAD/////\"", "result=\"/////w==\"", "result=\"AAATkg==\"",
    "return_status=\"-5002\"", "mode=\"99999999999\"", "value=\"////\"", "type=\"property\"", "type=\"nonsense\"",
    "action_macro=\"0\"", "restore_selection=\"x\"", "<!DOCTYPE macro [<!ENTITY e \"eeeeeeeeee\">]>", "&e;", "&#0;",
    "<![CDATA[x]]>", "<!-- c -->", "\xff\xfe", "=\"", "\""};
#else
const char* const kOwnSeeds[] = {
    "[General]\nmode=1\n",
    "[General]\ncookies=@Variant(\\0\\0\\0\\v\\0\\0\\0\\x1\\0\\0\\0\\x2\\0\\x61)\n",
};
const char* const kTokens[] = {
    "@Variant(", ")", "\\0", "\\0\\0\\0\\v", "\\0\\0\\0\\b", "\\0\\0\\0\\t", "\\0\\0\\0\\f", "\\0\\0\\0\\x7f", "\\xff\\xff\\xff\\xff",
    "/\\0\\0\\x2", "\\x7f\\xff\\xff\\xff", "@ByteArray(", "@Rect(", "@Size(", "@Point(", "@Invalid()", "[", "]", "=", "\\", "\"", ",",
    "%U", "\n[General]\n", "\nkey=", "QList<QNetworkCookie>", "\\0\\0\\0\\x16"};
#endif

QByteArray mutate(QByteArray in, std::mt19937_64& rng, const std::vector<QByteArray>& corpus)
{
    const auto pick = [&](size_t n) { return n ? size_t(rng() % n) : 0; };
    const int rounds = 1 + int(pick(6));
    for (int r = 0; r < rounds; ++r) {
        const int at = int(pick(size_t(in.size()) + 1));
        switch (pick(9)) {
        case 0:
            if (!in.isEmpty())
                in[int(pick(size_t(in.size())))] = char(rng());
            break;
        case 1: in.remove(at, 1 + int(pick(32))); break;
        case 2: in.truncate(at); break;
        case 3: in.insert(at, kTokens[pick(sizeof(kTokens) / sizeof(*kTokens))]); break;
        case 4: { // a piece repeated
            const QByteArray piece = in.mid(at, 1 + int(pick(80)));
            for (int k = int(pick(50)); k >= 0; --k)
                in.insert(at, piece);
            break;
        }
        case 5: { // spliced with another input
            const QByteArray& other = corpus[pick(corpus.size())];
            const int from = int(pick(size_t(other.size()) + 1));
            in = in.left(at) + other.mid(from, int(pick(400))) + in.mid(at);
            break;
        }
        case 6: { // deep nesting
            const QByteArray open = kTokens[pick(sizeof(kTokens) / sizeof(*kTokens))];
            const int n = int(pick(2)) ? 300 + int(pick(30000)) : int(pick(300));
            QByteArray deep;
            deep.reserve(open.size() * n);
            for (int k = 0; k < n; ++k)
                deep += open;
            in.insert(at, deep);
            break;
        }
        case 7: { // a huge or negative count in binary escapes
            static const char* const counts[] = {"\\xff\\xff\\xff\\xff", "\\x7f\\xff\\xff\\xff", "/\\0\\0\\x2", "\\x80\\0\\0\\0"};
            in.insert(at, counts[pick(4)]);
            break;
        }
        default: // a long line
            in.insert(at, QByteArray(int(pick(70000)), char('a' + pick(26))));
            break;
        }
        if (in.size() > (2 << 20))
            in.truncate(2 << 20);
    }
    return in;
}

#if defined(KR_FUZZ_DCL) || defined(KR_FUZZ_MACRO)
// The readers read files: the input as a file of a private folder.
QString scratchFile(const QByteArray& bytes)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("input"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}
#endif

// What must hold for one input; false (with the reason printed) is a fault.
bool checkOne(const QByteArray& bytes)
{
#if defined(KR_FUZZ_SETTINGS)
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    QSettings::SettingsMap map;
    KrSettingsXmlDiagnosis diagnosis;
    KrParseSettingsXml(in, &map, &diagnosis);
    // Whatever was read writes, and what is written reads back sound.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    if (!KrWriteSettingsXml(out, map, {QStringLiteral(" Warning! ")})) {
        std::fprintf(stderr, "%s: the map read does not write\n", kDriver);
        return false;
    }
    out.close();
    out.open(QIODevice::ReadOnly);
    QSettings::SettingsMap again;
    KrSettingsXmlDiagnosis second;
    KrParseSettingsXml(out, &again, &second);
    if (second.damaged || (!map.isEmpty() && !second.rootFound)) {
        std::fprintf(stderr, "%s: a written file reads as damaged: %s\n", kDriver, qPrintable(second.reason));
        return false;
    }
    return true;
#elif defined(KR_FUZZ_LISP)
    // Whatever reads prints, and a printed form that reads again prints the
    // same. A reader error is an answer, not a fault.
    struct QuietHost : krlisp::Host
    {
        void print(const QString&) override {}
    } host;
    krlisp::Engine engine(host);
    std::vector<krlisp::Value> forms;
    try {
        forms = engine.readAll(QString::fromUtf8(bytes));
    } catch (const krlisp::LispError&) {
        return true;
    }
    for (const krlisp::Value& form : forms) {
        const QString printed = engine.print(form);
        try {
            const QString again = engine.print(engine.readOne(printed));
            if (again != printed && !printed.contains(QLatin1String("(...)"))) {
                std::fprintf(stderr, "%s: %s prints again as %s\n", kDriver, qPrintable(printed), qPrintable(again));
                return false;
            }
        } catch (const krlisp::LispError&) {
        }
    }
    // Evaluated, within a budget of steps and without files: the engine
    // comes back from whatever happened with no binding left and nothing
    // nested.
    krlisp::Engine evaluator(host);
    for (const char* name : {"OPEN", "LOAD"})
        evaluator.setGlobal(QLatin1String(name), krlisp::Value());
    evaluator.setStepBudget(20000);
    evaluator.evaluateText(QString::fromUtf8(bytes));
    if (evaluator.bindingCount() != 0 || evaluator.depth() != 0) {
        std::fprintf(stderr, "%s: %zu bindings and depth %d left after the evaluation\n", kDriver,
                     evaluator.bindingCount(), evaluator.depth());
        return false;
    }
    return true;
#elif defined(KR_FUZZ_DCL)
    // A file reads or is refused with a reason; each dialog of it opens,
    // its tiles answer within their bounds, and everything closes again.
    const QString path = scratchFile(bytes);
    int id = 0;
    if (dlg_load_dialog(path.toStdWString().c_str(), &id) != 5100) {
        if (KrDCLLoadError().empty()) {
            std::fprintf(stderr, "%s: a file refused without a reason\n", kDriver);
            return false;
        }
        return true;
    }
    static const QRegularExpression dialogName(QStringLiteral("(\\S+)\\s*:\\s*dialog"));
    auto names = dialogName.globalMatch(QString::fromUtf8(bytes));
    for (int opened = 0; names.hasNext() && opened < 20; ++opened) {
        const std::wstring name = names.next().captured(1).toStdWString();
        hvt_dialog dialog = nullptr;
        if (dlg_new_dialogW(name.c_str(), id, nullptr, &dialog) != 5100)
            continue;
        for (hvt_tile tile : KrDCLTiles(dialog)) {
            const std::wstring key = KrDCLTileAttribute(tile, L"key");
            short width = -1, height = -1;
            wchar_t buffer[64];
            if (dlg_dimensions_tile(dialog, key.c_str(), &width, &height) != 5100 || width < 0 || height < 0) {
                std::fprintf(stderr, "%s: tile dimensions %d x %d\n", kDriver, width, height);
                return false;
            }
            dlg_get_tile(dialog, key.c_str(), buffer, 64);
            dlg_get_attr(dialog, key.c_str(), L"action", buffer, 64);
            dlg_set_tile(dialog, key.c_str(), L"v");
            KrDCLTileList(tile);
        }
    }
    dlg_term_dialog();
    if (KrDCLOpenDialogs() != 0 || dlg_unload_dialog(id) != 5100) {
        std::fprintf(stderr, "%s: dialogs left open or the file not unloaded\n", kDriver);
        return false;
    }
    return true;
#elif defined(KR_FUZZ_MACRO)
    // What reads writes, and what is written reads back and writes the same
    // again.
    const QString path = scratchFile(bytes);
    CKrActionMacroImplPtr macro = CreateActionMacro();
    if (!macro->LoadFromFile(CKrString(path)))
        return true;
    const QString first = path + QStringLiteral(".1.am");
    const QString second = path + QStringLiteral(".2.am");
    CKrActionMacroImplPtr again = CreateActionMacro();
    if (!macro->SaveToFile(CKrString(first)) || !again->LoadFromFile(CKrString(first)) ||
        !again->SaveToFile(CKrString(second))) {
        std::fprintf(stderr, "%s: a macro read does not write and read back\n", kDriver);
        return false;
    }
    QFile a(first), b(second);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.readAll() != b.readAll()) {
        std::fprintf(stderr, "%s: a macro written and read back writes differently\n", kDriver);
        return false;
    }
    return true;
#else
    // The trial may refuse the file, but must come back.
    QString reason;
    KrWin::IsIniDataReadable(bytes, &reason);
    return true;
#endif
}

std::vector<QByteArray> loadSeeds(const QStringList& folders)
{
    std::vector<QByteArray> seeds;
    for (const char* own : kOwnSeeds)
        seeds.emplace_back(own);
    for (const QString& folder : folders) {
        for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files)) {
            QFile file(info.filePath());
            if (file.open(QIODevice::ReadOnly))
                seeds.push_back(file.readAll());
        }
    }
    return seeds;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const Arguments arguments = readArguments(app.arguments());
    const double seconds = arguments.seconds;
    const QStringList& seedFolders = arguments.seedFolders;
    const unsigned long long iterations = arguments.iterations;
    __sanitizer_set_death_callback(onSanitizerDeath);
    qInstallMessageHandler(dropMessage);
    std::signal(SIGPROF, onCpuLimit);

    const std::vector<QByteArray> corpus = loadSeeds(seedFolders);
    std::mt19937_64 rng(g_seed);
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (g_iteration = 0; iterations ? g_iteration < iterations : elapsed() < seconds; ++g_iteration) {
        g_input = g_iteration < corpus.size() ? corpus[g_iteration] : mutate(corpus[rng() % corpus.size()], rng, corpus);
        // CPU time, not the clock: a busy machine and the sanitizers' large
        // allocations (Qt's INI reader on a long line: 0.3 s plain, near
        // 20 s here) slow an input down without it hanging.
        setCpuLimit(60);
        bool ok = false;
        try {
            ok = checkOne(g_input);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: exception %s\n", kDriver, e.what());
        } catch (...) {
            std::fprintf(stderr, "%s: an unknown exception\n", kDriver);
        }
        setCpuLimit(0);
        if (!ok) {
            saveInput("a failed check");
            return 1;
        }
    }
    std::printf("%s: seed %llu, %llu inputs in %.0f s, no failure\n", kDriver, g_seed, g_iteration, elapsed());
    return 0;
}
