#pragma once
// The cloud storage as the file lists see it: the prefix that marks a
// cloud entry of the recent-file list ("<prefix><storage>/<folders>/<file>")
// and the browser that opens such an entry.
#include "KrString.h"
#include <QByteArray>

namespace KrCommonFile {
class IItem
{
public:
    virtual ~IItem() = default;
    // The prefix of cloud paths (letter case counts).
    static CKrString GetCloudIdPrefix();
};
} // namespace KrCommonFile

namespace cloud {
namespace storage {
class IBrowser
{
public:
    virtual ~IBrowser() = default;
    // Opens the file of the storage: the storage's id (UTF-8), the file's
    // name and its folder path (every folder followed by the separator).
    virtual void OpenFile(const QByteArray& storage, const CKrString& fileName, const CKrString& folder,
                          bool flag) = 0;
};
} // namespace storage
} // namespace cloud

// The registered cloud browser (not owned), or null while none is.
cloud::storage::IBrowser* GetPelvorBrowser();
void SetPelvorBrowser(cloud::storage::IBrowser* browser);
