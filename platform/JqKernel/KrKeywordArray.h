#pragma once
// An ordered list of keyword pairs: the global (untranslated) and the local
// (translated) specification of each keyword, as a command hands them to an
// input request.
#include "KrString.h"
#include <utility>
#include <vector>

class CKrKeywordArray
{
public:
    void push_back(const CKrString& global, const CKrString& local) { m_pairs.emplace_back(global, local); }
    const CKrString& global(int i) const { return m_pairs.at(std::size_t(i)).first; }
    const CKrString& local(int i) const { return m_pairs.at(std::size_t(i)).second; }
    int size() const { return int(m_pairs.size()); }
    bool empty() const { return m_pairs.empty(); }
    void clear() { m_pairs.clear(); }

private:
    std::vector<std::pair<CKrString, CKrString>> m_pairs;
};
