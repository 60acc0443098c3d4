#include "KrTTFDatabase.h"
#include <QCoreApplication>
#include <QFileInfo>

CKrTTFDatabase* CKrTTFDatabase::instance()
{
    static CKrTTFDatabase database;
    const QCoreApplication* app = QCoreApplication::instance();
    return app && app->inherits("QGuiApplication") ? &database : nullptr;
}

CKrTTFStyle::CKrTTFStyle(const QString& typeface, const QString& fullPath, bool bold, bool italic,
                         OdUInt8 pitchAndFamily, int faceIndex)
    : m_typeface(typeface), m_fileName(QFileInfo(fullPath).fileName()), m_fullPath(fullPath), m_bold(bold),
      m_italic(italic), m_pitchAndFamily(pitchAndFamily), m_faceIndex(faceIndex)
{
}

bool CKrTTFStyle::isFromFile(const QString& file) const
{
    if (file.isEmpty())
        return false;
    const bool hasFolder = file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\'));
    const QString own = hasFolder ? QString(m_fullPath) : QString(m_fileName);
    QString given = file;
    given.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return own.compare(given, Qt::CaseInsensitive) == 0;
}

void CKrTTFDatabase::addStyle(const CKrTTFStyle& style)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (CKrTTFStylePtr& known : m_styles)
        if (known->fullPath().compare(style.fullPath(), Qt::CaseInsensitive) == 0 &&
            known->faceIndex() == style.faceIndex()) {
            known = std::make_shared<const CKrTTFStyle>(style);
            return;
        }
    m_styles.push_back(std::make_shared<const CKrTTFStyle>(style));
}

CKrTTFStylePtr CKrTTFDatabase::findByDescriptor(const OdTtfDescriptor& descriptor, bool exact) const
{
    const QString typeface = descriptor.typeface();
    const QString file = descriptor.fileName();
    std::lock_guard<std::mutex> lock(m_mutex);
    CKrTTFStylePtr best;
    int bestScore = -1;
    for (const CKrTTFStylePtr& style : m_styles) {
        if (typeface.isEmpty() ? !style->isFromFile(file)
                               : style->typeface().compare(typeface, Qt::CaseInsensitive) != 0)
            continue;
        const int score = (style->isBold() == descriptor.isBold() ? 2 : 0) +
                          (style->isItalic() == descriptor.isItalic() ? 1 : 0) +
                          (!typeface.isEmpty() && style->isFromFile(file) ? 4 : 0);
        if (exact && (score & 3) != 3)
            continue;
        if (score > bestScore) {
            best = style;
            bestScore = score;
        }
    }
    return best;
}
