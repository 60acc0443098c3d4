#pragma once
// Orderings of the kernel's strings for sorted containers.
#include <QString>

namespace KrComparator {
// Case-insensitive ordering (Qt's case folding); two names that differ
// only in letter case are one key.
struct nocase_compare
{
    bool operator()(const QString& a, const QString& b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
};
} // namespace KrComparator
