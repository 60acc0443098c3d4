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

private:
    OdResBufPtr m_chain;
    CKrExpressionParserData m_data;
    CKrDocument* m_target = nullptr;
};
using CKrCommandExpressionPtr = std::shared_ptr<CKrCommandExpression>;

// The execution contexts' allocator works in an arena that the caller owns.
class CKrExecutionContext
{
public:
    static void CreateAllocator(void* buffer, std::size_t size);
    static void* ArenaBuffer();
    static std::size_t ArenaSize();
};
