// A variable's name typed at the command line: the prompt with the value,
// the answer that sets it, a read-only variable that only shows its value,
// and a guarded setting that changes only after the user said Yes.
#include "KrCommandToken.h"
#include "KrMachineSettings.h"
#include "KrMessageBox.h"
#include "KrRoutingTestSupport.h"
#include "OdStreamBuf.h"
#include "OdSysVarDict.h"
#include <QRegularExpression>
#include <cmath>

using namespace KrRoutingTest;

namespace {
// The services' output: the prompts, and everything written.
struct TypedOutput : CKrOutputListener
{
    // all also holds the prompts, in the order of arrival, so a test can show that no prompt was
    // written at all.
    QStringList prompts, all;
    void OnMessage(const CKrString& text, CKrDocument*) override { all << text; }
    void OnPrompt(const CKrString& text, CKrDocument*) override
    {
        prompts << text;
        all << text;
    }
};

// Variables of the case in the kit's dictionary: one to write, one
// read-only and one guarded; each keeps its value here.
struct TestVariables
{
    // The dictionary's functions below reach these members through this, so the object must live
    // as long as its entries.
    double written = 3.0;
    QList<int> guardedSets;
    QStringList guardedOrigins;
    TestVariables()
    {
        const OdSysVarDictionaryPtr dictionary = odSysVarDictionary();
        dictionary->putInfo(OdString("KRTYPEDWRITE"),
                            OdSysVarInfo::createObject(
                                OdString("KRTYPEDWRITE"), [this](OdDbDatabase*) { return OdResBuf::newRb(kRtReal, written); },
                                [this](OdDbDatabase*, const OdResBuf* v) { written = v->getDouble(); }));
        // Created with a getter only, which makes the variable read-only at the command line.
        dictionary->putInfo(OdString("KRTYPEDFIXED"),
                            OdSysVarInfo::createObject(OdString("KRTYPEDFIXED"), [](OdDbDatabase*) {
                                return OdResBuf::newRb(kRtString, OdString("fixed.dwg"));
                            }));
        OdSysVarInfoPtr guarded = OdSysVarInfo::createObject(
            OdString("KRTYPEDGUARD"), [](OdDbDatabase*) { return OdResBuf::newRb(kRtShort, OdInt16(1)); },
            [this](OdDbDatabase*, const OdResBuf* v) {
                // The program's guarded setters refuse outside the scope.
                if (!CKrSecuritySettingsChange::IsOpen())
                    throw OdError_InvalidSysvarValue(OdString("KRTYPEDGUARD"));
                // Only records the value. The getter goes on returning 1, so the prompt shows <1>
                // whatever was set before.
                guardedSets << v->getInt16();
                guardedOrigins << QString(CKrSecuritySettingsChange::Origin());
            });
        // The flag makes an ordinary setValue throw and sends a typed answer through the security
        // question.
        guarded->m_guarded = true;
        dictionary->putInfo(OdString("KRTYPEDGUARD"), guarded);
    }
    // Takes the entries out before the members that their functions use are gone.
    ~TestVariables()
    {
        for (const char* name : {"KRTYPEDWRITE", "KRTYPEDFIXED", "KRTYPEDGUARD"})
            odSysVarDictionary()->remove(OdString(name));
    }
};

// Answers the security question and keeps its text.
struct Question
{
    // Read before the constructor's body installs its own hook, so the destructor restores the
    // earlier one.
    CKrMessageBox::Hook previous = CKrMessageBox::GetHook();
    QMessageBox::StandardButton answer = QMessageBox::No;
    QStringList texts;
    Question()
    {
        CKrMessageBox::SetHook([this](QMessageBox::Icon, const QString&, const QString& text,
                                      QMessageBox::StandardButtons buttons) {
            CHECK(buttons == (QMessageBox::Yes | QMessageBox::No));
            texts << text;
            // Read at the time of the question, so a test can change the answer between two
            // commands.
            return answer;
        });
    }
    ~Question() { CKrMessageBox::SetHook(previous); }
};
} // namespace

TEST_CASE_FIXTURE(RoutingFixture, "a typed variable name prompts with its value and takes the answer; a read-only one "
                                  "only shows its value")
{
    TypedOutput output;
    // The services get the address of a local, so each case removes the listener again at its end.
    services().AddOutputListener(&output);
    TestVariables variables;

    // Each semicolon acts as Enter: the first ends the name, the second ends the answer.
    CHECK(services().ExecuteExpression(CKrString("KRTYPEDWRITE;2.5;"))->restype() == kRtNorm);
    CHECK(output.prompts.filter(QStringLiteral("Enter new value for KRTYPEDWRITE <3>: ")).size() == 1);
    CHECK(variables.written == 2.5);
    // An answer that is no value of the variable's kind changes nothing.
    services().ExecuteExpression(CKrString("krtypedwrite;abc;"));
    CHECK(output.all.contains(QStringLiteral("\nCannot set KRTYPEDWRITE to that value.")));
    CHECK(variables.written == 2.5);
    // Enter keeps the value.
    services().ExecuteExpression(CKrString("KRTYPEDWRITE;;"));
    // The second semicolon directly after the first is an empty answer, so the 2.5 set above
    // stays.
    CHECK(variables.written == 2.5);

    // Drops the prompts of the commands above, which would otherwise be found by the search for
    // "Enter new value".
    output.all.clear();
    services().ExecuteExpression(CKrString("KRTYPEDFIXED;"));
    CHECK(output.all.contains(QStringLiteral("\nKRTYPEDFIXED = \"fixed.dwg\" (read only)")));
    CHECK(output.all.filter(QStringLiteral("Enter new value")).isEmpty());

    // A header variable of the drawing, in the drawing's value.
    OdDbDatabasePtr db = document->GetDatabase();
    REQUIRE(db);
    // Starts at 3.0, so that the prompt must show <3> and the 0.5 found later can only come from
    // the typed answer.
    db->initHeaderVar(OdString("LTSCALE"), OdResBuf::newRb(40, 3.0).get());
    services().ExecuteExpression(CKrString("ltscale;0.5;"));
    CHECK(output.prompts.filter(QStringLiteral("Enter new value for LTSCALE <3>: ")).size() == 1);
    CHECK(db->getLTSCALE() == 0.5);
    services().ExecuteExpression(CKrString("LTSCALE;0;")); // the format wants it above 0
    CHECK(output.all.contains(QStringLiteral("\nCannot set LTSCALE to that value.")));
    CHECK(db->getLTSCALE() == 0.5);
    // The drawing written holds the value set.
    const OdSmartPtr<OdFlatMemStream> saved = OdFlatMemStream::createNew();
    db->writeFile(saved.get(), OdDb::kDxf, OdDb::kDHL_1032);
    // In DXF the name, the group code 40 and the value stand on lines of their own. The pattern
    // allows padding around them but wants the line to end after 0.5.
    CHECK(QString::fromUtf8(saved->data())
              .contains(QRegularExpression(QStringLiteral(R"(\$LTSCALE\s*\n\s*40\s*\n\s*0\.5\s*\n)"))));
    services().RemoveOutputListener(&output);
}

TEST_CASE_FIXTURE(RoutingFixture, "an angle variable typed at the command line is shown and read in the drawing's "
                                  "angle units and kept in radians")
{
    TypedOutput output;
    services().AddOutputListener(&output);
    OdDbDatabasePtr db = document->GetDatabase();
    REQUIRE(db);
    // The header holds the angle in radians; a quarter turn is the 90 that the first prompt shows.
    db->initHeaderVar(OdString("ANGBASE"), OdResBuf::newRb(50, M_PI / 2).get());
    // The rows build on each other, as each prompt shows the angle the row before has set: 45
    // degrees are 50 grads, and 100 grads are a quarter turn or 1.57 radians, shown as 2r. The
    // prompt rounds to whole units here, while the stored value is not rounded: 1 radian is shown
    // as 57 degrees. In the last row 50g is 50 * 0.9 = 45 degrees, although the drawing's units
    // are degrees. Changing the order breaks the prompts.
    const struct
    {
        int aunits;
        const char* typed;
        const char* prompt;
        double radians;
    } cases[] = {
        {0, "45", "Enter new value for ANGBASE <90>: ", M_PI / 4},
        {2, "100", "Enter new value for ANGBASE <50g>: ", M_PI / 2},
        {3, "1", "Enter new value for ANGBASE <2r>: ", 1.0},
        // A marked angle in other units than the drawing's.
        {0, "50g", "Enter new value for ANGBASE <57>: ", M_PI / 4},
    };
    for (const auto& c : cases) {
        CAPTURE(c.typed);
        // Only the unit of display and input changes; the angle stored in ANGBASE stays as the row
        // before left it.
        db->initHeaderVar(OdString("AUNITS"), OdResBuf::newRb(70, OdInt16(c.aunits)).get());
        output.prompts.clear();
        services().ExecuteExpression(CKrString(QStringLiteral("ANGBASE;%1;").arg(QLatin1String(c.typed))));
        CHECK(output.prompts.filter(QLatin1String(c.prompt)).size() == 1);
        CHECK(db->headerVar(OdString("ANGBASE"))->getDouble() == doctest::Approx(c.radians));
    }
    services().RemoveOutputListener(&output);
}

TEST_CASE_FIXTURE(RoutingFixture, "a guarded setting typed at the command line changes only after the user said Yes")
{
    TypedOutput output;
    services().AddOutputListener(&output);
    TestVariables variables;
    // Must be in place before the first command, so that the question is answered by the hook. It
    // answers No until told otherwise.
    Question question;

    // Read-only by name for every other writer.
    CHECK_THROWS_AS(odSysVarDictionary()->setValue(document->GetDatabase().get(), OdString("KRTYPEDGUARD"),
                                                    OdResBuf::newRb(kRtShort, OdInt16(0)).get()),
                    OdError);

    services().ExecuteExpression(CKrString("KRTYPEDGUARD;0;"));
    CHECK(output.prompts.filter(QStringLiteral("Enter new value for KRTYPEDGUARD <1>: ")).size() == 1);
    // Exactly one question, which names both the variable and the new value, so the user can see
    // what is being agreed to.
    REQUIRE(question.texts.size() == 1);
    CHECK(question.texts[0].contains(QStringLiteral("KRTYPEDGUARD")));
    CHECK(question.texts[0].contains(QStringLiteral("\"0\"")));
    // After No the setter has not been called at all, and the direct write above did not reach it
    // either.
    CHECK(variables.guardedSets.isEmpty());
    CHECK(output.all.contains(QStringLiteral("\nKRTYPEDGUARD is unchanged.")));
    CHECK_FALSE(CKrSecuritySettingsChange::IsOpen());

    question.answer = QMessageBox::Yes;
    services().ExecuteExpression(CKrString("KRTYPEDGUARD;2;"));
    // The count rises to two: the earlier answer is not remembered, and each change is asked for
    // again.
    CHECK(question.texts.size() == 2);
    // The setter throws outside the scope, so an entry here shows that the scope was open during
    // the call. The check of IsOpen below shows that it was closed again afterwards.
    CHECK(variables.guardedSets == QList<int>{2});
    CHECK(variables.guardedOrigins == QStringList{QStringLiteral("the command line")});
    CHECK_FALSE(CKrSecuritySettingsChange::IsOpen());
    services().RemoveOutputListener(&output);
}

TEST_CASE_FIXTURE(RoutingFixture, "a variable's answer posted as a number, a point or a text sets it through the "
                                  "checks of a typed one; an answer of another kind is refused")
{
    TypedOutput output;
    services().AddOutputListener(&output);
    // One variable of each kind the command takes, keeping its value.
    QHash<QString, OdResBufPtr> values{
        {QStringLiteral("KRPOSTSHORT"), OdResBuf::newRb(kRtShort, OdInt16(7))},
        {QStringLiteral("KRPOSTREAL"), OdResBuf::newRb(kRtReal, 1.5)},
        {QStringLiteral("KRPOSTPOINT"), OdResBuf::newRb(kRt3dPoint, OdGePoint3d(0, 0, 0))},
        {QStringLiteral("KRPOSTTEXT"), OdResBuf::newRb(kRtString, OdString("before"))},
    };
    const OdSysVarDictionaryPtr dictionary = odSysVarDictionary();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QString name = it.key();
        // The functions hold values by reference but the name by copy, because name ends with each
        // turn of the loop while the entries stay in the dictionary.
        dictionary->putInfo(OdString(name), OdSysVarInfo::createObject(
                                                OdString(name), [&values, name](OdDbDatabase*) { return values[name]; },
                                                [&values, name](OdDbDatabase*, const OdResBuf* v) {
                                                    // Stores a chain of its own instead of holding on to
                                                    // the caller's buffer.
                                                    values[name] = v->copyChain();
                                                }));
    }
    struct Row
    {
        const char* name;
        OdResBufPtr answer;
        const char* shown; // the value afterwards; the refusal leaves the one before
        bool refused;
    };
    // The order matters, since a refused row expects the value of the row before it. A number of
    // another type is taken if it fits without loss: 70000 is beyond the 32767 of a 16-bit integer
    // and 2.5 is not whole, but 2.0 becomes 2. A 2D point gets 0 as its third coordinate, and the
    // text "3" is read as if typed. A text variable does not take a number.
    const Row rows[] = {
        {"KRPOSTSHORT", OdResBuf::newRb(kRtShort, OdInt16(1)), "1", false},
        {"KRPOSTSHORT", OdResBuf::newRb(kRtLong, OdInt32(0)), "0", false},
        {"KRPOSTSHORT", OdResBuf::newRb(kRtLong, OdInt32(70000)), "0", true},
        {"KRPOSTSHORT", OdResBuf::newRb(kRtReal, 2.0), "2", false},
        {"KRPOSTSHORT", OdResBuf::newRb(kRtReal, 2.5), "2", true},
        {"KRPOSTSHORT", OdResBuf::newRb(kRtString, OdString("3")), "3", false},
        {"KRPOSTREAL", OdResBuf::newRb(kRtReal, 0.25), "0.25", false},
        {"KRPOSTREAL", OdResBuf::newRb(kRtShort, OdInt16(4)), "4", false},
        {"KRPOSTREAL", OdResBuf::newRb(kRt3dPoint, OdGePoint3d(1, 2, 3)), "4", true},
        {"KRPOSTPOINT", OdResBuf::newRb(kRt3dPoint, OdGePoint3d(1, 2, 3)), "1,2,3", false},
        {"KRPOSTPOINT", OdResBuf::newRb(kRtPoint2d, OdGePoint2d(4, 5)), "4,5,0", false},
        {"KRPOSTPOINT", OdResBuf::newRb(kRtShort, OdInt16(1)), "4,5,0", true},
        {"KRPOSTTEXT", OdResBuf::newRb(kRtString, OdString("after")), "after", false},
        {"KRPOSTTEXT", OdResBuf::newRb(kRtShort, OdInt16(5)), "after", true},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        CAPTURE(KrShownValueText(*row.answer).toStdString());
        // Several rows use the same variable, so a refusal left from an earlier row would match
        // the message searched for below.
        output.all.clear();
        OdResBufPtr chain = OdResBuf::newRb(kRtString, OdString(row.name));
        // The answer follows the name as a typed value, not as text, which is what lets the
        // command check its kind.
        chain->setNext(row.answer)->setNext(OdResBuf::newRb(kRtNone));
        services().SendCommandArgs(nullptr, chain);
        // The chain is only posted by the call above; it has to be worked off before the value can
        // be checked.
        Drain();
        CHECK(KrShownValueText(*values[QString::fromLatin1(row.name)]) == QLatin1String(row.shown));
        // Compared with the flag, this tests both ways: the message must come for a refused answer
        // and must be absent for an accepted one.
        CHECK(output.all.contains(QStringLiteral("\nCannot set %1 to that value.").arg(row.name)) == row.refused);
    }
    // The entries refer to the local values, so they have to leave the dictionary before the case
    // ends.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        dictionary->remove(OdString(it.key()));
    services().RemoveOutputListener(&output);
}
