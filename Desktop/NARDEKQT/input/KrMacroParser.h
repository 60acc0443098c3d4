#pragma once
// The menu-macro parser: the command string of a menu item, toolbar button
// or ribbon control ("^C^C_LINE;0,0;") as the user would have typed it.
// Ordinary text collects in the document's pending input text; a blank, a
// line feed, ";" or "^M" ends the line and hands it to the command parser;
// "\" stops and leaves the rest of the macro to the user; "^C" twice, "^^"
// or Escape cancel; "*^C" repeats the macro; the other control sequences
// toggle drawing aids ("^B" snap, "^D" dynamic UCS, "^E" isometric plane,
// "^G" grid, "^O" ortho, "^T" tablet, "^V" next viewport, "^W" selection
// cycling) or the echo of the macro ("^P"); a macro that begins with "$M="
// is a DIESEL expression evaluated before it is split.
//
// The parser lives for one step of the command execution loop: a change of
// MENUECHO's bit 0 by "^P" ends with it.
#include "KrCommandParser.h"

class CKrDatabase;

class CKrMacroParser : public CKrCommandParser
{
public:
    CKrMacroParser(CKrDocument* document, const CKrCommandExpressionPtr& expression);
    ~CKrMacroParser() override;

    // One pass over the macro's tokens, from the first up to a submitted
    // line, a pause, a cancel or the end: 5000 (nothing to hand on), -5002
    // (cancel), a string, or the command parser's result for the line.
    OdResBufPtr ProcessToken(const OdResBufPtr& in) override;

    // DIESEL sections of a macro that begins with "$M=" (or "$m="): every
    // part after such a mark is evaluated and the results joined. True when
    // the text was replaced.
    virtual bool PrepareStringToParse(QString& text);

protected:
    bool NextToken(const QString& text, CKrString& token, int& used) override;
    bool PrepareText(QString& text) override { return PrepareStringToParse(text); }

    virtual void ShowPopupMenu(const QString& token);
    virtual void ToggleSnapMode();
    virtual void CancelInput();
    virtual void ToggleUcsDetect();
    virtual void ToggleIsoPlane();
    virtual void ToggleGridMode();
    virtual void Backspace();
    virtual void ToggleOrthoMode();
    virtual void ToggleMenuEcho();
    virtual void OnControlQ() {}
    virtual void ToggleTabletMode();
    virtual void NextViewport();
    virtual void ToggleSelectionCycling();
    virtual void OnSuppressEnter() {}
    virtual OdResBufPtr SubmitLine(const QString& line);
    virtual void AppendPendingInput(const QString& text);

private:
    // The document's pending input text; null without a document (or one
    // that keeps none).
    CKrString* PendingInput() const;
    // A whole-number drawing variable of the document's drawing.
    bool GetDrawingValue(const char* name, int& value) const;
    void SetDrawingValue(const char* name, int value) const;

    // Takes the next token and tells whether it was split off macro text
    // (an item of an argument list comes whole and is a complete token).
    OdResBufPtr NextMacroToken(bool& fromText);

    bool m_savedMenuEcho;
    bool m_split = false;
};
