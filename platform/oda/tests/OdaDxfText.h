#pragma once
// Drawing-file text for the kit's tests (one copy for the unity batches).
#include <QByteArray>

// Groups in the compact "code|value" notation (one a line) as drawing-file
// text.
inline QByteArray dxfGroups(const QByteArray& spec)
{
    QByteArray out;
    for (const QByteArray& line : spec.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        const int bar = trimmed.indexOf('|');
        out += trimmed.left(bar).rightJustified(3, ' ') + '\n' + trimmed.mid(bar + 1) + '\n';
    }
    return out;
}
