#pragma once
// What the profiles ask of their neighbours, in one place: the host
// variables' persistence, the UI manager's toolbar and workspace state, the
// document manager and editor reactor lists, and the cloud-storage state.
// The default reaches the program's services and answers as if nothing were
// there while a neighbour is missing; a test puts a recorder in its place.
#include "KrString.h"
#include <QString>

class CKrSettings;
class CKrDocument;
class CKrDocumentManagerReactor;
class OdRxEventReactor;

class KrProfileNeighbours
{
public:
    virtual ~KrProfileNeighbours() = default;

    // The host services write / read every host variable to / from the
    // store's group "variables".
    virtual void SaveVariables(CKrSettings& store);
    virtual void LoadVariables(CKrSettings& store);

    // Workspaces of the UI manager: whether one of the name exists, and the
    // current one's name (empty without one).
    virtual bool HasWorkspace(const CKrString& name);
    virtual CKrString CurrentWorkspace();
    // Sets WSCURRENT through the host services' checked setter (which throws
    // OdError_InvalidSysvarValue for a name it refuses).
    virtual void SetCurrentWorkspaceVariable(const CKrString& name);

    // The UI manager: a deferred rebuild of the user interface.
    virtual void PostUpdate(int what);
    // Records the main window, its toolbar settings and its toolbar layout
    // for the menu file into the store.
    virtual void SaveUserInterface(CKrSettings& store, const CKrString& menuFile);
    // Restores the toolbar settings and layout from the store; with
    // `rebuildLayout` the document layout is first rebuilt from the
    // workspace. Then the main frame is told to update at once.
    virtual void LoadUserInterface(CKrSettings& store, const CKrString& menuFile, bool rebuildLayout);
    virtual void SaveMatrixToolBarState(CKrSettings& store);
    virtual void SetFullScreen(bool on);

    // The recent-file list listens to the document manager and the editor.
    virtual void AddRecentFilesReactors(CKrDocumentManagerReactor* documents, OdRxEventReactor* editor);
    virtual void RemoveRecentFilesReactors(CKrDocumentManagerReactor* documents, OdRxEventReactor* editor);
    // Whether cloud storage is offered and a user is logged in (the kernel
    // resources' featureCloudStorage and IsLoggedUser).
    virtual bool CloudStorageUsable();
    // The prefix of cloud paths (the kernel file data's).
    virtual QString CloudIdPrefix();
    // Whether the document of a saved database is open (a database saved
    // outside an open document is none of the list's business).
    virtual bool IsOpenDocumentDatabase(const void* database);

    // The kernel resources' isProduct(2) and featureMechanical.
    virtual bool IsMechanicalProduct();
    virtual bool HasMechanicalFeature();
    // The kernel resources' program and manufacturer names.
    virtual CKrString ProgramName();
    virtual CKrString Manufacturer();
};

// The neighbours in use.
KrProfileNeighbours& ProfileNeighbours();
// Puts others in place (null: the default); answers those in place before
// (null: the default).
KrProfileNeighbours* SetProfileNeighbours(KrProfileNeighbours* neighbours);
