#pragma once
// The DIESEL string-expression evaluator: captions of menus, toolbars,
// ribbon controls and the status bar, and "$M=" menu macros, compute their
// text with calls written as $(name,argument,...). ParseString replaces
// every call by what its function yields; arguments may hold calls of
// their own, evaluated when the function reads them. Evaluation never
// throws and has no status: an error becomes a marker inside the result:
//   "$?"                 a call's syntax is broken (no ")", too many parts,
//                        an argument area that overflows)
//   " $(NAME)?? "        no such function
//   " $(NAME,??) "       the function refused its arguments
//   " $(++)"             a text reached its length limit
// Every text is counted in UTF-16 code units. One evaluation level keeps at
// most 236 characters of output; a longer literal run is cut after 237
// characters and ends in " $(++)".
#include "KrString.h"
#include <cstdint>

class CKrDocument;

class CKrDIESELParser
{
public:
    // The document answers GETVAR (null: a default drawing made when GETVAR
    // first needs one); a zero quiet writes the "$M=" trace for the document
    // while MENUECHO has its bit 8 set.
    CKrDIESELParser(CKrDocument* document, int quiet);
    virtual ~CKrDIESELParser() = default;
    CKrDIESELParser(const CKrDIESELParser&) = delete;
    CKrDIESELParser& operator=(const CKrDIESELParser&) = delete;

    virtual CKrString ParseString(const CKrString& input);

    // The output limit of one evaluation level and the overflow marker.
    static constexpr int kMaxOutput = 236;
    // How deeply EVAL may re-evaluate results inside one another.
    static constexpr int kMaxEvalNesting = 32;

private:
    CKrDocument* m_document;
    std::uint8_t m_quiet;
};
