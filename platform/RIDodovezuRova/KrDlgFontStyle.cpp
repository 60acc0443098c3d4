/*
 * Runs the font dialog through a replaceable callback that the whole process shares under one
 * mutex; exec turns its answer into 1 or 0 and a chosen file.
 */
#include "KrDlgFontStyle.h"
#include <mutex>

namespace {
std::mutex g_mutex;
CKrDlgFontStyle::Runner& runner()
{
    static CKrDlgFontStyle::Runner r;
    return r;
}
} // namespace

CKrDlgFontStyle::Runner CKrDlgFontStyle::SetRunner(Runner next)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Runner previous = std::move(runner());
    runner() = std::move(next);
    return previous;
}

CKrDlgFontStyle::CKrDlgFontStyle(int fontType, const CKrString& fontName, QWidget* parent)
    : m_fontType(fontType), m_fontName(fontName), m_parent(parent)
{
}

int CKrDlgFontStyle::exec()
{
    // Copied under the lock but called outside it, so that a runner may itself call SetRunner
    // without a deadlock.
    Runner show;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        show = runner();
    }
    m_selected = CKrString();
    CKrString chosen;
    if (!show || !show(m_fontType, m_fontName, m_parent, chosen))
        return 0;
    m_selected = chosen;
    return 1;
}
