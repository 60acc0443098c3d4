#pragma once
// The list of recently used drawings: at most ten paths, most recent first,
// local and cloud entries sharing it (five of each while cloud storage is
// usable), each with a pinned flag kept in the kernel's pinned map. Fed by
// the documents created from files and by saves; stored in the fixed
// profile's store under "Recent Files" and "Recent Files/Pinned".
#include "KrDocumentManager.h"
#include "KrProfileManager.h"
#include "OdEditor.h"
#include <QStringList>

class CKrSettings;

class CKrRecentFilesImpl : public CKrRecentFiles, public CKrDocumentManagerReactor, public OdRxEventReactor
{
public:
    static constexpr int kMaxEntries = 10;
    static constexpr int kQuota = 5;

    void Clear() override;
    void AddFile(const CKrString& path) override;
    void RemoveFile(const CKrString& path) override;
    std::vector<CKrString> GetFiles() const override;
    std::vector<CKrString> GetAllFiles() const override;

    // Replaces the list (and the pinned map) with "File 1" … "File 10" of
    // the store, up to the first missing or empty one.
    void Load(CKrSettings& store);
    // Rewrites both groups from the list.
    void Save(CKrSettings& store) const;

    // A document made from a file adds it (new and cloud drawings aside).
    void DocumentCreated(CKrDocument* document) override;
    // A saved open drawing adds its file, unless the name carries the
    // temporary-file extension of the active profile.
    void saveComplete(OdDbDatabase* database, const OdString& fileName) override;

private:
    bool isCloud(const QString& path) const;
    QString normalised(const QString& path) const;

    QStringList m_files;
};
