/*
 * Reads and changes the title, frame and show state of Qt widgets in the plain forms that
 * automation clients use, and converts locales and text lists for them. The functions keep no
 * state between calls. What KrWindowRect and KrWindowShowState give can be passed back to
 * KrMoveWindow and KrShowWindow. Apart from KrWindowText, the window functions use the pointer
 * untested, so it must not be null.
 */
#include "KrAutomationWindows.h"
#include "KrComVariant.h"
#include <QLatin1String>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <utility>

QString KrWindowText(const QWidget* window)
{
    if (!window)
        return QString();
    // The title the window system shows, when the window has been made (a
    // child window, a drawing's, has its title only in the widget).
    if (const QWindow* shown = window->isWindow() ? window->windowHandle() : nullptr)
        return shown->title().left(kKrWindowTextLimit);
    // Else the same rule: in each run of "[*]" of odd length the last one
    // becomes "*" while the window is modified (and the style marks that)
    // and goes otherwise; then "[*][*]" stands for a literal "[*]".
    QString text = window->windowTitle();
    const QLatin1String mark("[*]");
    int at = text.indexOf(mark);
    while (at != -1) {
        int end = at + mark.size();
        int run = 1;
        while (text.indexOf(mark, end) == end) {
            ++run;
            end += mark.size();
        }
        // "Plan[*]" is a run of one and becomes "Plan*" or "Plan". In a run of three the last mark
        // is resolved and the remaining pair becomes one literal "[*]" after the loop.
        if (run % 2) {
            const int last = end - mark.size();
            const bool marked = window->isWindowModified() &&
                                window->style()->styleHint(QStyle::SH_TitleBar_ModifyNotification, nullptr, window);
            text.replace(last, mark.size(), marked ? QStringLiteral("*") : QString());
            // The text has shrunk, so the search must go on from the new end of the run.
            end = last + (marked ? 1 : 0);
        }
        at = text.indexOf(mark, end);
    }
    text.replace(QLatin1String("[*][*]"), mark);
    return text.left(kKrWindowTextLimit);
}

QRect KrWindowRect(const QWidget* window)
{
    return window->frameGeometry();
}

void KrMoveWindow(QWidget* window, const QRect& rect)
{
    // The frame goes to the rectangle: the client area keeps the frame's
    // margins inside it.
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    // move() places the frame but resize() sets the client area, so the margins are taken off: a
    // frame of 820 × 640 around 800 × 600 leaves 20 × 40, and a rectangle of 500 × 400 gives a
    // client area of 480 × 360.
    const QSize margins = frame.size() - client.size();
    window->move(rect.topLeft());
    window->resize(rect.size() - margins);
    window->update();
}

LONG KrWindowShowState(const QWidget* window)
{
    // Tested first, so a hidden window answers 2 even if it is also maximised.
    if (window->isHidden() || window->isMinimized())
        return 2;
    return window->isMaximized() ? 3 : 1;
}

bool KrShowWindow(QWidget* window, LONG state)
{
    switch (state) {
    case 1:
        window->showNormal();
        return true;
    case 2:
        window->showMinimized();
        return true;
    case 3:
        window->showMaximized();
        return true;
    default:
        return false;
    }
}

LONG KrWindowHandle(QWidget* window)
{
    // winId() makes the native window if there is none yet, so asking for the handle can change
    // the widget.
    return LONG(quint32(window->winId()));
}

quint32 KrLocaleId(const QLocale& locale)
{
    struct Entry
    {
        QLocale::Language language;
        QLocale::Country country;
        quint32 id;
    };
    static const Entry table[] = {
        {QLocale::English, QLocale::UnitedStates, 0x0409},   {QLocale::English, QLocale::UnitedKingdom, 0x0809},
        {QLocale::German, QLocale::Germany, 0x0407},         {QLocale::German, QLocale::Austria, 0x0C07},
        {QLocale::German, QLocale::Switzerland, 0x0807},     {QLocale::French, QLocale::France, 0x040C},
        {QLocale::French, QLocale::Canada, 0x0C0C},          {QLocale::Italian, QLocale::Italy, 0x0410},
        {QLocale::Spanish, QLocale::Spain, 0x0C0A},          {QLocale::Portuguese, QLocale::Brazil, 0x0416},
        {QLocale::Portuguese, QLocale::Portugal, 0x0816},    {QLocale::Dutch, QLocale::Netherlands, 0x0413},
        {QLocale::Polish, QLocale::Poland, 0x0415},          {QLocale::Czech, QLocale::CzechRepublic, 0x0405},
        {QLocale::Hungarian, QLocale::Hungary, 0x040E},      {QLocale::Russian, QLocale::Russia, 0x0419},
        {QLocale::Japanese, QLocale::Japan, 0x0411},         {QLocale::Korean, QLocale::SouthKorea, 0x0412},
        {QLocale::Chinese, QLocale::China, 0x0804},          {QLocale::Chinese, QLocale::Taiwan, 0x0404},
        {QLocale::Turkish, QLocale::Turkey, 0x041F},         {QLocale::Swedish, QLocale::Sweden, 0x041D},
    };
    // Language and country must both match: German with a country not listed gets the en-US
    // fallback, not another German entry.
    for (const Entry& entry : table)
        if (entry.language == locale.language() && entry.country == locale.country())
            return entry.id;
    return 0x0409;
}

HRESULT KrTextArrayVariant(const QStringList& texts, VARIANT& result)
{
    VariantInit(&result);
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, ULONG(texts.size()));
    if (!array)
        return E_FAIL;
    for (LONG i = 0; i < LONG(texts.size()); ++i) {
        // SafeArrayPutElement stores its own copy of the string, so this one is freed at the end
        // of each round, and destroying the array on a failure frees the copies already stored. An
        // empty list gives an array without elements, not VT_EMPTY as in ObjectIdsToVariant.
        CComBSTR text(texts[int(i)]);
        const HRESULT hr = SafeArrayPutElement(array, &i, text.m_str);
        if (FAILED(hr)) {
            SafeArrayDestroy(array);
            return hr;
        }
    }
    result.vt = VT_ARRAY | VT_BSTR;
    result.parray = array;
    return S_OK;
}
