#pragma once
// Queued input: parser settings, command expressions and tokens.
#include "KrString.h"
#include "OdResBuf.h"
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

class CKrDocument;

// Parser settings that travel with every queued expression, copied as a
// whole. One-byte flags numbered by position; the four option fields are
// flags 0, 4, 8 and 11.
struct CKrExpressionParserData
{
    std::array<std::uint8_t, 16> flags{};

    std::uint8_t flag(std::size_t i) const { return flags.at(i); }
    void setFlag(std::size_t i, std::uint8_t v) { flags.at(i) = v; }

    std::uint8_t option(int n) const { return flag(optionByte(n)); }
    void setOption(int n, std::uint8_t v) { setFlag(optionByte(n), v); }
    static std::size_t optionByte(int n)
    {
        static const std::size_t bytes[4] = {0, 4, 8, 11};
        return bytes[(n - 1) & 3];
    }
    bool operator==(const CKrExpressionParserData& o) const { return flags == o.flags; }

    // Option 2 (flag 4): the text is typed command-line text, read by the
    // command parser; clear, it is menu-macro text.
    static constexpr int kCommandLineText = 2;
    // Option 4 (flag 11): input that belongs to a nested execution context.
    static constexpr int kNestedInput = 4;
    bool IsCommandLineText() const { return option(kCommandLineText) != 0; }
    void SetCommandLineText(bool on) { setOption(kCommandLineText, on ? 1 : 0); }
    bool IsNestedInput() const { return option(kNestedInput) != 0; }
    // Option 3 (flag 8): an entry of the application's deferred queue, handed
    // to a document once no command runs there.
    static constexpr int kDeferred = 3;
    bool IsDeferred() const { return option(kDeferred) != 0; }
    void SetDeferred(bool on) { setOption(kDeferred, on ? 1 : 0); }

    // Flag 1: a list that a program posted (LISP's command, the C
    // interface's command list, the program's own command strings): the
    // items after a command are its answers.
    static constexpr std::size_t kCommandList = 1;
    bool IsCommandList() const { return flag(kCommandList) != 0; }

    // Flag 12: a LISP expression of the input answers the prompt that
    // waits with its value (otherwise its value is dropped).
    static constexpr std::size_t kLispResultWanted = 12;
    bool IsLispResultWanted() const { return flag(kLispResultWanted) != 0; }
    void SetLispResultWanted(bool on) { setFlag(kLispResultWanted, on ? 1 : 0); }

    // Flag 15: the input switches the active document (the window lists'
    // entries send it so).
    static constexpr std::size_t kDocumentSwitch = 15;
    bool IsDocumentSwitch() const { return flag(kDocumentSwitch) != 0; }
    void SetDocumentSwitch(bool on) { setFlag(kDocumentSwitch, on ? 1 : 0); }

    // The mark of a queued entry (flag 14, a byte no option or other flag
    // uses), two kinds that may be combined:
    //   secret   what the entry carries (a password) is never echoed, kept
    //            in a history, written to a log or recorded;
    //   literal  its answers to prompts are taken as typed: never
    //            evaluated (LISP, transparent commands, cancel marks),
    //            trimmed or split into tokens.
    // The entry's command names still run as commands.
    static constexpr std::size_t kMarkFlag = 14;
    static constexpr std::uint8_t kSecret = 0x1;
    static constexpr std::uint8_t kLiteral = 0x2;
    bool IsSecret() const { return (flag(kMarkFlag) & kSecret) != 0; }
    bool IsLiteral() const { return (flag(kMarkFlag) & kLiteral) != 0; }
    void SetSecret(bool on) { setMark(kSecret, on); }
    void SetLiteral(bool on) { setMark(kLiteral, on); }

private:
    void setMark(std::uint8_t bit, bool on)
    {
        setFlag(kMarkFlag, std::uint8_t(on ? (flag(kMarkFlag) | bit) : (flag(kMarkFlag) & ~bit)));
    }
};

// One queued input expression: a result-buffer chain, its parser data and
// the document it is meant for (null: the active one).
class CKrCommandExpression
{
public:
    CKrCommandExpression() = default;
    CKrCommandExpression(const OdResBufPtr& chain, const CKrExpressionParserData& data)
        : m_chain(chain), m_data(data) {}
    const OdResBufPtr& GetResBuf() const { return m_chain; }
    void SetResBuf(const OdResBufPtr& chain) { m_chain = chain; }
    const CKrExpressionParserData& GetParserData() const { return m_data; }
    void SetParserData(const CKrExpressionParserData& data) { m_data = data; }
    CKrDocument* GetTargetDocument() const { return m_target; }
    void SetTargetDocument(CKrDocument* doc) { m_target = doc; }

    // No buffer left.
    bool IsEmpty() const { return !m_chain; }
    const OdResBufPtr& GetBuffer() const { return m_chain; }
    void SetBuffer(const OdResBufPtr& chain) { m_chain = chain; }
    // Drops what is left of the expression.
    void ClearBuffer() { m_chain = OdResBufPtr(); }
    // The document the expression is for; null means the active one.
    CKrDocument* GetDocOverride() const { return m_target; }
    void SetDocOverride(CKrDocument* doc) { m_target = doc; }
    // Queued while a prompt of its document waited: it may answer that
    // prompt, so it is processed even while the prompt waits.
    bool IsPromptInput() const { return m_promptInput; }
    void SetPromptInput(bool on) { m_promptInput = on; }
    // Handed to a suspended execution context.
    bool IsResumed() const { return m_resumed; }
    void SetResumed(bool on) { m_resumed = on; }
    // The parser has had its one chance to rewrite the expression's text
    // before the first token was taken (a menu macro's DIESEL sections).
    bool IsPrepared() const { return m_prepared; }
    void SetPrepared(bool on) { m_prepared = on; }
    // Input of a command that repeats until cancelled.
    // A point answer given in the user coordinate system (a script's or
    // LISP's point); typed and picked points are in world coordinates.
    bool IsUCS() const { return m_ucs; }
    void SetUCS(bool on) { m_ucs = on; }
    bool IsContinuousCommand() const { return m_continuous; }
    void SetContinuousCommand(bool on) { m_continuous = on; }

private:
    OdResBufPtr m_chain;
    CKrExpressionParserData m_data;
    CKrDocument* m_target = nullptr;
    bool m_promptInput = false;
    bool m_resumed = false;
    bool m_continuous = false;
    bool m_prepared = false;
    bool m_ucs = false;
};
using CKrCommandExpressionPtr = std::shared_ptr<CKrCommandExpression>;

class CKrExpressionParser;

// A context that takes queued input and runs it. Contexts nest: starting
// one makes it the active context, and the context that was active becomes
// its next (outer) context until it returns. GUI thread only.
class CKrExecutionContext
{
public:
    CKrExecutionContext() = default;
    virtual ~CKrExecutionContext();
    CKrExecutionContext(const CKrExecutionContext&) = delete;
    CKrExecutionContext& operator=(const CKrExecutionContext&) = delete;

    virtual CKrExpressionParser* GetExpressionParser() = 0;
    // The run operation that Start and Resume call.
    virtual OdResBufPtr Execute() = 0;
    virtual int GetKind() const = 0;
    virtual void SetKind(int kind) = 0;
    // Fills out with the next input result; leaves it empty when no source
    // has input.
    virtual void GetNextExpression(CKrCommandExpression& out) = 0;

    // Runs the context as the active one and answers what it returned; the
    // previously active context is active again afterwards, also when the
    // run throws. A context that already runs just runs again.
    OdResBufPtr Start(CKrExecutionContext* parent = nullptr);
    // Continues the context: runs it again as the active one.
    OdResBufPtr Resume();
    CKrExecutionContext* GetNextExecutionContext() const { return m_next; }
    CKrExecutionContext* GetParentExecutionContext() const { return m_parent; }
    void SetOutput(const OdResBufPtr& output) { m_output = output; }
    const OdResBufPtr& GetOutput() const { return m_output; }
    bool IsRunning() const { return m_depth > 0; }
    // The innermost running context, or null.
    static CKrExecutionContext* GetActiveKrExecutionContext();

    // The execution contexts' allocator works in an arena that the caller owns.
    static void CreateAllocator(void* buffer, std::size_t size);
    static void* ArenaBuffer();
    static std::size_t ArenaSize();

private:
    OdResBufPtr Run(CKrExecutionContext* parent, bool setParent);

    CKrExecutionContext* m_next = nullptr;
    CKrExecutionContext* m_parent = nullptr;
    OdResBufPtr m_output;
    int m_depth = 0;
};
