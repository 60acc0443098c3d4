#pragma once
// The custom-block utilities of the kernel, when a module provides them:
// among other things they may veto the change of a system variable while a
// custom block is edited.
#include "OdDbObject.h"
#include "OdString.h"

class CKrDocument;

class CKrCustBlockUtils
{
public:
    virtual ~CKrCustBlockUtils() = default;
    // The registered utilities, or null while no module provides them.
    static CKrCustBlockUtils* Get() { return instance(); }
    // Registers (or, with null, removes) the utilities; not owned.
    static void Set(CKrCustBlockUtils* utils) { instance() = utils; }
    // True when the change of the named variable in the document must not
    // happen.
    virtual bool IsVetoChangeVariable(CKrDocument* document, const OdString& name) = 0;
    // The block editor of the document: opened on the block (the space it
    // is opened from, and whether the block is entered as a whole), switched
    // to another block, or left (discarding nothing when save is false).
    // The defaults do nothing.
    virtual void EnterBlockEditor(CKrDocument* /*document*/, const OdDbObjectId& /*space*/,
                                  const OdDbObjectId& /*block*/, bool /*whole*/)
    {
    }
    virtual void SwitchBlockEditor(CKrDocument* /*document*/, const OdDbObjectId& /*block*/) {}
    // A drawing was opened into the document.
    virtual void DocumentOpened(CKrDocument* /*document*/) {}
    virtual void LeaveBlockEditor(CKrDocument* /*document*/, bool /*save*/) {}
    // Whether the block being edited in the document takes the custom-block
    // commands (the default: no).
    // Whether the document is in the block editor (the default: no).
    virtual bool IsInBlockEditor(CKrDocument* /*document*/) { return false; }
    // Whether the document tests a block (the default: no).
    virtual bool IsInTestBlock(CKrDocument* /*document*/) { return false; }
    // The block editor's mode: true shows the full custom-block tools, false
    // their base set (the default).
    virtual bool IsCustomBlockMode() { return false; }
    // A command of the document ended: the utilities bring their state of
    // the document up to date (the default: nothing to do).
    virtual void UpdateDocumentState(CKrDocument* /*document*/) {}
    virtual bool AcceptsBlock(CKrDocument* /*document*/, const OdDbObjectId& /*block*/) { return false; }
    // Whether the block (a block record) is a custom block (the default:
    // no).
    virtual bool IsCustomBlock(const OdDbObjectId& /*block*/) { return false; }
    // The block (a block record) that the document's block editor edits;
    // null when none (the default).
    virtual OdDbObjectId GetEditedBlock(CKrDocument* /*document*/) { return OdDbObjectId(); }

private:
    static CKrCustBlockUtils*& instance()
    {
        static CKrCustBlockUtils* utils = nullptr;
        return utils;
    }
};

// The converter of drawings to custom blocks, when a module provides it.
class CKrCustBlockConverterUtils
{
public:
    virtual ~CKrCustBlockConverterUtils() = default;
    // The registered converter, or null while no module provides one.
    static CKrCustBlockConverterUtils* Get() { return instance(); }
    static void Set(CKrCustBlockConverterUtils* utils) { instance() = utils; }
    // Whether the drawing's model space (a block record) is to be opened in
    // the block editor as a custom block.
    virtual bool AcceptsForConversion(CKrDocument* document, const OdDbObjectId& modelSpace) = 0;

private:
    static CKrCustBlockConverterUtils*& instance()
    {
        static CKrCustBlockConverterUtils* utils = nullptr;
        return utils;
    }
};
