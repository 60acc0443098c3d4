#pragma once
// The summary information of a drawing: title, subject, author, keywords,
// comments, who saved it last, revision number, hyperlink base and the
// custom properties (key and value, in the order added). The values live in
// the drawing itself, in the dictionary "KR_SUMMARYINFO" of the named-objects
// dictionary (one DICTIONARYVAR per value, the custom ones in its dictionary
// "CUSTOM"), so they travel with the drawing file.
#include "OdArray.h"
#include "OdRxKitClass.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdString.h"
#include <utility>
#include <vector>

class OdDbDatabase;

class OdDbDatabaseSummaryInfo : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdDbDatabaseSummaryInfo)

    OdDbDatabase* database() const { return m_database; }
    void setDatabase(OdDbDatabase* database) { m_database = database; }

    const OdString& getTitle() const { return m_title; }
    void setTitle(const OdString& text) { m_title = text; }
    const OdString& getSubject() const { return m_subject; }
    void setSubject(const OdString& text) { m_subject = text; }
    const OdString& getAuthor() const { return m_author; }
    void setAuthor(const OdString& text) { m_author = text; }
    const OdString& getKeywords() const { return m_keywords; }
    void setKeywords(const OdString& text) { m_keywords = text; }
    const OdString& getComments() const { return m_comments; }
    void setComments(const OdString& text) { m_comments = text; }
    const OdString& getLastSavedBy() const { return m_lastSavedBy; }
    void setLastSavedBy(const OdString& text) { m_lastSavedBy = text; }
    const OdString& getRevisionNumber() const { return m_revisionNumber; }
    void setRevisionNumber(const OdString& text) { m_revisionNumber = text; }
    const OdString& getHyperlinkBase() const { return m_hyperlinkBase; }
    void setHyperlinkBase(const OdString& text) { m_hyperlinkBase = text; }

    // Custom properties. Keys compare without letter case; an empty key is
    // refused with OdError(eInvalidInput), an index out of range with
    // OdError(eInvalidIndex).
    int numCustomInfo() const { return int(m_custom.size()); }
    void getCustomSummaryInfo(int index, OdString& key, OdString& value) const;
    // Sets the value of the key, or adds the key at the end.
    void setCustomSummaryInfo(const OdString& key, const OdString& value);
    // False when there is no such key.
    bool getCustomSummaryInfo(const OdString& key, OdString& value) const;
    bool deleteCustomSummaryInfo(const OdString& key);

private:
    OdDbDatabase* m_database = nullptr;
    OdString m_title, m_subject, m_author, m_keywords, m_comments, m_lastSavedBy, m_revisionNumber,
        m_hyperlinkBase;
    std::vector<std::pair<OdString, OdString>> m_custom;
};

using OdDbDatabaseSummaryInfoPtr = OdSmartPtr<OdDbDatabaseSummaryInfo>;

// A copy of the drawing's summary information (empty values for a drawing
// that has none). Throws OdError(eNullPtr) for null.
OdDbDatabaseSummaryInfoPtr oddbGetSummaryInfo(OdDbDatabase* database);
// Stores the information in its database: only values that differ are
// written (each change is an object change, undone with the drawing's
// undo). Throws OdError(eNullPtr) for null or for information without a
// database.
void oddbPutSummaryInfo(const OdDbDatabaseSummaryInfo* info);
