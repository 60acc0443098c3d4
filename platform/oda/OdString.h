#pragma once
// UTF-16 string of the drawing kit. It is a QString, so it converts to and
// from QString (and CKrString) without copies of the text.
#include <QString>

class OdString : public QString
{
public:
    using QString::QString;
    OdString() = default;
    OdString(const QString& s) : QString(s) {}
    OdString(QString&& s) noexcept : QString(std::move(s)) {}
    OdString(const char16_t* s) : QString(QString::fromUtf16(s)) {}

    int getLength() const { return int(size()); }
    const char16_t* c_str() const { return reinterpret_cast<const char16_t*>(utf16()); }
    OdString makeUpper() const { return toUpper(); }
    OdString makeLower() const { return toLower(); }
    int iCompare(const QString& other) const { return compare(other, Qt::CaseInsensitive); }

    static const OdString kEmpty;
};
