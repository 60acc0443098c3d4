#pragma once
// Where the files that a drawing refers to were found: the drawing's history
// entry "FINDFILEDATA". The file search of the system services keeps the
// map (upper-cased file name to full path) and guards it.
#include "KrHistoryStack.h"
#include "KrString.h"
#include <QMap>

class CKrFindFileDatabaseData
{
public:
    QMap<CKrString, CKrString>& GetData() { return m_data; }
    const QMap<CKrString, CKrString>& GetData() const { return m_data; }

private:
    QMap<CKrString, CKrString> m_data;
};

// A stack that always holds exactly one element, the data object: pushing
// and popping change nothing.
class CKrFindFileDatabaseCache : public CKrHistoryStack
{
public:
    static const char* const kEntryName; // "FINDFILEDATA"

    CKrFindFileDatabaseCache() = default;
    bool IsEmpty() const override { return false; }
    void* Top() override { return &m_data; }
    void Pop() override {}
    void Push(void*) override {}
    int Size() const override { return 1; }

    CKrFindFileDatabaseData& GetFindFileData() { return m_data; }

private:
    CKrFindFileDatabaseData m_data;
};
