#pragma once
// Made by make_api_double.py from KrAPI.h: every operation of the C
// interface answers as for an object without a drawing.
#include "KrAPI.h"

class KrAPIDoubleBase : public CKrAPI2
{
public:
    int RegAppA(const char* /*application*/) override { return -5001; }
    int RegAppW(const wchar_t* /*application*/) override { return -5001; }
    int SendNamePairToLispA(const char* /*first*/, const char* /*second*/) override { return -5001; }
    int SendNamePairToLispW(const wchar_t* /*first*/, const wchar_t* /*second*/) override { return -5001; }
    int SendNamePairAndCodeToLispA(const char* /*first*/, const char* /*second*/, int /*code*/) override { return -5001; }
    int SendNamePairAndCodeToLispW(const wchar_t* /*first*/, const wchar_t* /*second*/, int /*code*/) override { return -5001; }
    int SendNameAndCodeToLispA(const char* /*name*/, int /*code*/) override { return -5001; }
    int SendNameAndCodeToLispW(const wchar_t* /*name*/, int /*code*/) override { return -5001; }
    int SendNameToLispA(const char* /*name*/) override { return -5001; }
    int SendNameToLispW(const wchar_t* /*name*/) override { return -5001; }
    int GetCfgA(const char* /*name*/, char* /*buffer*/, int /*size*/) override { return -5001; }
    int GetCfgW(const wchar_t* /*name*/, wchar_t* /*buffer*/, int /*size*/) override { return -5001; }
    int SetCfgA(const char* /*name*/, const char* /*value*/) override { return -5001; }
    int SetCfgW(const wchar_t* /*name*/, const wchar_t* /*value*/) override { return -5001; }
    int LoadLispFileA(const char* /*file*/) override { return -5001; }
    int LoadLispFileW(const wchar_t* /*file*/) override { return -5001; }
    int LoadApiLibraryA(const char* /*file*/) override { return -5001; }
    int LoadApiLibraryW(const wchar_t* /*file*/) override { return -5001; }
    int UnloadApiLibraryA(const char* /*file*/) override { return -5001; }
    int UnloadApiLibraryW(const wchar_t* /*file*/) override { return -5001; }
    hvt_resbufA* GetLispChainA() override { return nullptr; }
    hvt_resbufW* GetLispChainW() override { return nullptr; }
    int SetLispResultShort(int /*value*/) override { return -5001; }
    int SetLispResultReal(double /*value*/) override { return -5001; }
    int SetLispResultPoint(const double /*point*/[3]) override { return -5001; }
    int SetLispResultMarker5019() override { return -5001; }
    int SetLispResultMarker5021() override { return -5001; }
    int SetLispResultMarker5014() override { return -5001; }
    int SetLispResultStringA(const char* /*text*/) override { return -5001; }
    int SetLispResultStringW(const wchar_t* /*text*/) override { return -5001; }
    int SetLispResultName(const hvt_name /*name*/) override { return -5001; }
    int SetLispResultListA(const hvt_resbufA* /*list*/) override { return -5001; }
    int SetLispResultListW(const hvt_resbufW* /*list*/) override { return -5001; }
    int SetLispResultChainA(const hvt_resbufA* /*chain*/) override { return -5001; }
    int SetLispResultChainW(const hvt_resbufW* /*chain*/) override { return -5001; }
    int EvaluateLispListA(const hvt_resbufA* /*list*/, hvt_resbufA** /*result*/) override { return -5001; }
    int EvaluateLispListW(const hvt_resbufW* /*list*/, hvt_resbufW** /*result*/) override { return -5001; }
    int EvaluateLispTextA(const char* /*text*/, hvt_resbufA** /*result*/) override { return -5001; }
    int EvaluateLispTextW(const wchar_t* /*text*/, hvt_resbufW** /*result*/) override { return -5001; }
    hvt_resbufA* GetLispChain2A() override { return nullptr; }
    hvt_resbufW* GetLispChain2W() override { return nullptr; }
    int LoadApplicationA(const char* /*application*/) override { return -5001; }
    int LoadApplicationW(const wchar_t* /*application*/) override { return -5001; }
    int UnloadApplicationA(const char* /*application*/) override { return -5001; }
    int UnloadApplicationW(const wchar_t* /*application*/) override { return -5001; }
    int GetLispNameValueA(const char* /*name*/, hvt_resbufA** /*value*/) override { return -5001; }
    int GetLispNameValueW(const wchar_t* /*name*/, hvt_resbufW** /*value*/) override { return -5001; }
    int SetLispNameValueA(const char* /*name*/, const hvt_resbufA* /*value*/) override { return -5001; }
    int SetLispNameValueW(const wchar_t* /*name*/, const hvt_resbufW* /*value*/) override { return -5001; }
    int GetUnavailableTextA(char* /*buffer*/, int /*size*/) override { return -5001; }
    int GetUnavailableTextW(wchar_t* /*buffer*/, int /*size*/) override { return -5001; }
    int ListToolBarsA(hvt_resbufA** /*list*/) override { return -5001; }
    int ListToolBarsW(hvt_resbufW** /*list*/) override { return -5001; }
    int LoadUIGroupA(const char* /*file*/) override { return -5001; }
    int LoadUIGroupW(const wchar_t* /*file*/) override { return -5001; }
    int UnloadUIGroupA(const char* /*name*/) override { return -5001; }
    int UnloadUIGroupW(const wchar_t* /*name*/) override { return -5001; }
    int ShowToolBarA(const char* /*name*/) override { return -5001; }
    int ShowToolBarW(const wchar_t* /*name*/) override { return -5001; }
    int HideToolBarA(const char* /*name*/) override { return -5001; }
    int HideToolBarW(const wchar_t* /*name*/) override { return -5001; }
    int ConfigureToolBars() override { return -5001; }
    int ListMatrixToolBarsA(hvt_resbufA** /*list*/) override { return -5001; }
    int ListMatrixToolBarsW(hvt_resbufW** /*list*/) override { return -5001; }
    int AddToolBarToMatrixA(const char* /*name*/, int /*position*/) override { return -5001; }
    int AddToolBarToMatrixW(const wchar_t* /*name*/, int /*position*/) override { return -5001; }
    int CloseToolBarA(const char* /*name*/) override { return -5001; }
    int CloseToolBarW(const wchar_t* /*name*/) override { return -5001; }
    int GetMatrixToolBarExpandedA(const char* /*name*/, int* /*expanded*/) override { return -5001; }
    int GetMatrixToolBarExpandedW(const wchar_t* /*name*/, int* /*expanded*/) override { return -5001; }
    int SetMatrixToolBarExpandedA(const char* /*name*/, int /*expand*/) override { return -5001; }
    int SetMatrixToolBarExpandedW(const wchar_t* /*name*/, int /*expand*/) override { return -5001; }
    int GetToolBarDockPositionA(const char* /*name*/, int* /*position*/) override { return -5001; }
    int GetToolBarDockPositionW(const wchar_t* /*name*/, int* /*position*/) override { return -5001; }
    int DockToolBarA(const char* /*name*/, int /*position*/) override { return -5001; }
    int DockToolBarW(const wchar_t* /*name*/, int /*position*/) override { return -5001; }
    int GetToolMatrixDockPositionA(int* /*position*/) override { return -5001; }
    int GetToolMatrixDockPositionW(int* /*position*/) override { return -5001; }
    int SetToolMatrixDockPositionA(int /*position*/) override { return -5001; }
    int SetToolMatrixDockPositionW(int /*position*/) override { return -5001; }
    int SetAllToolBarsVisibleA(int /*show*/) override { return -5001; }
    int SetAllToolBarsVisibleW(int /*show*/) override { return -5001; }
    int ToolBarExistsA(const char* /*name*/, char* /*exists*/) override { return -5001; }
    int ToolBarExistsW(const wchar_t* /*name*/, char* /*exists*/) override { return -5001; }
    int DockToolBarAtA(const char* /*name*/, int /*position*/, int /*x*/, int /*y*/, int /*reserved1*/, int /*reserved2*/) override { return -5001; }
    int DockToolBarAtW(const wchar_t* /*name*/, int /*position*/, int /*x*/, int /*y*/, int /*reserved1*/, int /*reserved2*/) override { return -5001; }
    int GetPickfirstSetA(hvt_resbufA** /*gripped*/, hvt_resbufA** /*pickfirst*/) override { return -5001; }
    int GetPickfirstSetW(hvt_resbufW** /*gripped*/, hvt_resbufW** /*pickfirst*/) override { return -5001; }
    int SetPickfirstSetA(const hvt_name /*set*/) override { return -5001; }
    int AlertA(const char* /*message*/) override { return -5001; }
    int AlertW(const wchar_t* /*message*/) override { return -5001; }
    void PrintErrorA(const char* /*message*/) override {}
    void PrintErrorW(const wchar_t* /*message*/) override {}
    hvt_resbufA* BuildListAV(int /*type*/, va_list /*args*/) override { return nullptr; }
    hvt_resbufA* BuildListA(int /*type*/, ...) override { return nullptr; }
    hvt_resbufW* BuildListWV(int /*type*/, va_list /*args*/) override { return nullptr; }
    hvt_resbufW* BuildListW(int /*type*/, ...) override { return nullptr; }
    hvt_resbufA* NewResBufA(int /*type*/) override { return nullptr; }
    hvt_resbufW* NewResBufW(int /*type*/) override { return nullptr; }
    int CopyResBufChainA(const hvt_resbufA* /*chain*/, hvt_resbufA** /*copy*/) override { return -5001; }
    int CopyResBufChainW(const hvt_resbufW* /*chain*/, hvt_resbufW** /*copy*/) override { return -5001; }
    int ReleaseResBufChainA(hvt_resbufA* /*chain*/) override { return -5001; }
    int ReleaseResBufChainW(hvt_resbufW* /*chain*/) override { return -5001; }
    int RunCommandVA(int /*type*/, va_list /*args*/) override { return -5001; }
    int RunCommandA(int /*type*/, ...) override { return -5001; }
    int RunCommandVW(int /*type*/, va_list /*args*/) override { return -5001; }
    int RunCommandW(int /*type*/, ...) override { return -5001; }
    int RunCommandListA(const hvt_resbufA* /*list*/) override { return -5001; }
    int RunCommandListW(const hvt_resbufW* /*list*/) override { return -5001; }
    int SetCommandContextFlag(int /*flag*/) override { return -5001; }
    int RedefineCommandA(const char* /*command*/) override { return -5001; }
    int RedefineCommandW(const wchar_t* /*command*/) override { return -5001; }
    int UndefineCommandA(const char* /*command*/) override { return -5001; }
    int UndefineCommandW(const wchar_t* /*command*/) override { return -5001; }
    int GetCommandNameA(const char* /*command*/, char** /*translated*/) override { return -5001; }
    int GetCommandNameW(const wchar_t* /*command*/, wchar_t** /*translated*/) override { return -5001; }
    int SnValidA(const char* /*name*/, int /*rules*/) override { return -5001; }
    int SnValid(const wchar_t* /*name*/, int /*rules*/) override { return -5001; }
    int GetBuiltInEnvironmentValueA(const char* /*name*/, char* /*value*/) override { return -5001; }
    int GetBuiltInEnvironmentValueW(const wchar_t* /*name*/, wchar_t* /*value*/) override { return -5001; }
    int GetEnvA(const char* /*name*/, const char* /*section*/, const char* /*iniFile*/, int /*size*/, char* /*value*/) override { return -5001; }
    int GetEnvW(const wchar_t* /*name*/, const wchar_t* /*section*/, const wchar_t* /*iniFile*/, int /*size*/, wchar_t* /*value*/) override { return -5001; }
    int SetEnvA(const char* /*name*/, const char* /*value*/) override { return -5001; }
    int SetEnvW(const wchar_t* /*name*/, const wchar_t* /*value*/) override { return -5001; }
    char* AllocStringA(int /*length*/) override { return nullptr; }
    wchar_t* AllocStringW(int /*length*/) override { return nullptr; }
    void FreeStringA(char* /*text*/) override {}
    void FreeStringW(wchar_t* /*text*/) override {}
    void* AllocMemory(std::size_t /*size*/) override { return nullptr; }
    void FreeMemory(void* /*memory*/) override {}
    int IsAlpha(int /*character*/) override { return -5001; }
    int IsUpper(int /*character*/) override { return -5001; }
    int IsLower(int /*character*/) override { return -5001; }
    int IsDigit(int /*character*/) override { return -5001; }
    int IsHexDigit(int /*character*/) override { return -5001; }
    int IsSpace(int /*character*/) override { return -5001; }
    int IsPunct(int /*character*/) override { return -5001; }
    int IsAlnum(int /*character*/) override { return -5001; }
    int IsPrint(int /*character*/) override { return -5001; }
    int IsGraph(int /*character*/) override { return -5001; }
    int IsCntrl(int /*character*/) override { return -5001; }
    int ToUpper(int /*character*/) override { return -5001; }
    int ToLower(int /*character*/) override { return -5001; }
    int SendApplicationMessage(int /*code*/, short /*value*/) override { return -5001; }
    int SetVarA(const char* /*name*/, const hvt_resbufA* /*value*/) override { return -5001; }
    int SetVarW(const wchar_t* /*name*/, const hvt_resbufW* /*value*/) override { return -5001; }
    int GetVarA(const char* /*name*/, hvt_resbufA* /*value*/) override { return -5001; }
    int GetVarW(const wchar_t* /*name*/, hvt_resbufW* /*value*/) override { return -5001; }
    int ConvertUnitA(double /*value*/, const char* /*fromUnit*/, const char* /*toUnit*/, double* /*result*/) override { return -5001; }
    int ConvertUnitW(double /*value*/, const wchar_t* /*fromUnit*/, const wchar_t* /*toUnit*/, double* /*result*/) override { return -5001; }
    int AngleToStringA(double /*angle*/, int /*mode*/, int /*precision*/, char* /*text*/, int /*size*/) override { return -5001; }
    int AngleToStringW(double /*angle*/, int /*mode*/, int /*precision*/, wchar_t* /*text*/, int /*size*/) override { return -5001; }
    int RealToStringA(double /*value*/, int /*mode*/, int /*precision*/, char* /*text*/, int /*size*/) override { return -5001; }
    int RealToStringW(double /*value*/, int /*mode*/, int /*precision*/, wchar_t* /*text*/, int /*size*/) override { return -5001; }
    int StringToAngleA(const char* /*text*/, int /*mode*/, double* /*angle*/) override { return -5001; }
    int StringToAngleW(const wchar_t* /*text*/, int /*mode*/, double* /*angle*/) override { return -5001; }
    int StringToDistanceA(const char* /*text*/, int /*mode*/, double* /*distance*/) override { return -5001; }
    int StringToDistanceW(const wchar_t* /*text*/, int /*mode*/, double* /*distance*/) override { return -5001; }
    int ReadRealA(const char* /*text*/, double* /*value*/) override { return -5001; }
    int ReadRealW(const wchar_t* /*text*/, double* /*value*/) override { return -5001; }
    int WcMatchA(const char* /*text*/, const char* /*pattern*/) override { return -5001; }
    int WcMatchW(const wchar_t* /*text*/, const wchar_t* /*pattern*/) override { return -5001; }
    int PrintA(const char* /*text*/) override { return -5001; }
    int PrintW(const wchar_t* /*text*/) override { return -5001; }
    int PrintFormattedListA(const char* /*format*/, va_list /*args*/) override { return -5001; }
    int PrintFormattedA(const char* /*format*/, ...) override { return -5001; }
    int PrintFormattedListW(const wchar_t* /*format*/, va_list /*args*/) override { return -5001; }
    int PrintFormattedW(const wchar_t* /*format*/, ...) override { return -5001; }
    int ShowGraphicsScreen() override { return -5001; }
    int ShowTextScreen() override { return -5001; }
    int ShowTextScreen2() override { return -5001; }
    int ClearTextScreen() override { return -5001; }
    int StartProgressMeterA(const char* /*label*/) override { return -5001; }
    int StartProgressMeterW(const wchar_t* /*label*/) override { return -5001; }
    int RestoreStatusBar() override { return -5001; }
    int SetProgressMeterPosition(int /*position*/) override { return -5001; }
    int ValidateEntityName(const hvt_name /*entity*/) override { return -5001; }
    int SSGetA(const char* /*mode*/, const void* /*first*/, const void* /*second*/, const hvt_resbufA* /*filter*/, hvt_name /*set*/) override { return -5001; }
    int SSGet(const wchar_t* /*mode*/, const void* /*first*/, const void* /*second*/, const hvt_resbufW* /*filter*/, hvt_name /*set*/) override { return -5001; }
    int ReleaseSelectionSet(const hvt_name /*set*/) override { return -5001; }
    int GetSelectionSetLength(const hvt_name /*set*/, std::int32_t* /*length*/) override { return -5001; }
    int AddToSelectionSet(const hvt_name /*entity*/, const hvt_name /*set*/, hvt_name /*result*/, int /*currentSpace*/) override { return -5001; }
    int GetSelectionSetEntity(const hvt_name /*set*/, std::int32_t /*index*/, hvt_name /*entity*/) override { return -5001; }
    int GetSelectionSetEntityInfoA(hvt_resbufA** /*info*/, const hvt_name /*set*/, std::int32_t /*index*/) override { return -5001; }
    int GetSelectionSetEntityInfoW(hvt_resbufW** /*info*/, const hvt_name /*set*/, std::int32_t /*index*/) override { return -5001; }
    int GetSelectionSetDocumentId(const hvt_name /*set*/, int* /*documentId*/) override { return -5001; }
    int IsSelectionSetMember(const hvt_name /*entity*/, const hvt_name /*set*/) override { return -5001; }
    int RemoveFromSelectionSet(const hvt_name /*entity*/, const hvt_name /*set*/) override { return -5001; }
    int RemoveEntityFromSelectionSets(const hvt_name /*entity*/) override { return -5001; }
    int TransformSelectionSet(const hvt_name /*set*/, const double /*matrix*/[4][4]) override { return -5001; }
    int GetResultType(int /*type*/) override { return -5001; }
    int AddRefSelectionSet(const hvt_name /*set*/) override { return -5001; }
    int EntNext(const hvt_name /*entity*/, hvt_name /*next*/) override { return -5001; }
    int EntStep(int /*kind*/, hvt_name /*entity*/) override { return -5001; }
    int EntLast(hvt_name /*entity*/) override { return -5001; }
    int EntDel(const hvt_name /*entity*/) override { return -5001; }
    hvt_resbufA* EntGetA(const hvt_name /*entity*/, int /*openErased*/) override { return nullptr; }
    hvt_resbufW* EntGet(const hvt_name /*entity*/, int /*openErased*/) override { return nullptr; }
    hvt_resbufA* EntGetXA(const hvt_name /*entity*/, const hvt_resbufA* /*applications*/, int /*openErased*/) override { return nullptr; }
    hvt_resbufW* EntGetX(const hvt_name /*entity*/, const hvt_resbufW* /*applications*/, int /*openErased*/) override { return nullptr; }
    int EntModA(const hvt_resbufA* /*data*/) override { return -5001; }
    int EntMod(const hvt_resbufW* /*data*/) override { return -5001; }
    int EntCreateA(const hvt_resbufA* /*data*/) override { return -5001; }
    int EntCreate(const hvt_resbufW* /*data*/) override { return -5001; }
    int EntMakeA(const hvt_resbufA* /*data*/, hvt_name /*entity*/) override { return -5001; }
    int EntMake(const hvt_resbufW* /*data*/, hvt_name /*entity*/) override { return -5001; }
    int EntRegen(const hvt_name /*entity*/) override { return -5001; }
    int CheckEntity(const hvt_name /*entity*/) override { return -5001; }
    int PickEntityA(const char* /*prompt*/, hvt_name /*entity*/, double /*point*/[3]) override { return -5001; }
    int PickEntityW(const wchar_t* /*prompt*/, hvt_name /*entity*/, double /*point*/[3]) override { return -5001; }
    int NEntSelA(const char* /*prompt*/, hvt_name /*entity*/, double /*point*/[3], double /*matrix*/[4][4], hvt_resbufA** /*containers*/) override { return -5001; }
    int NEntSel(const wchar_t* /*prompt*/, hvt_name /*entity*/, double /*point*/[3], double /*matrix*/[4][4], hvt_resbufW** /*containers*/) override { return -5001; }
    int PickNestedEntityA(const char* /*prompt*/, hvt_name /*entity*/, double /*point*/[3], int /*pickFlag*/, double /*matrix*/[4][4], hvt_resbufA** /*containers*/) override { return -5001; }
    int PickNestedEntityW(const wchar_t* /*prompt*/, hvt_name /*entity*/, double /*point*/[3], int /*pickFlag*/, double /*matrix*/[4][4], hvt_resbufW** /*containers*/) override { return -5001; }
    int PickNestedEntityExA(const char* /*prompt*/, hvt_name /*entity*/, double /*point*/[3], int /*pickFlag*/, double /*matrix*/[4][4], hvt_resbufA** /*containers*/, int /*reserved*/, void** /*reservedOut*/) override { return -5001; }
    int PickNestedEntityExW(const wchar_t* /*prompt*/, hvt_name /*entity*/, double /*point*/[3], int /*pickFlag*/, double /*matrix*/[4][4], hvt_resbufW** /*containers*/, int /*reserved*/, void** /*reservedOut*/) override { return -5001; }
    int Reserved217() override { return -5001; }
    hvt_resbufA* TblNextA(const char* /*table*/, int /*rewind*/) override { return nullptr; }
    hvt_resbufW* TblNext(const wchar_t* /*table*/, int /*rewind*/) override { return nullptr; }
    hvt_resbufA* TblSearchA(const char* /*table*/, const char* /*entry*/, int /*setNext*/) override { return nullptr; }
    hvt_resbufW* TblSearch(const wchar_t* /*table*/, const wchar_t* /*entry*/, int /*setNext*/) override { return nullptr; }
    int TblObjNameA(const char* /*table*/, const char* /*entry*/, hvt_name /*object*/) override { return -5001; }
    int TblObjName(const wchar_t* /*table*/, const wchar_t* /*entry*/, hvt_name /*object*/) override { return -5001; }
    int TblModA(const hvt_resbufA* /*entry*/) override { return -5001; }
    int TblMod(const hvt_resbufW* /*entry*/) override { return -5001; }
    int TblMakeA(const hvt_resbufA* /*entry*/) override { return -5001; }
    int TblMake(const hvt_resbufW* /*entry*/) override { return -5001; }
    int TblSetCurrentA(const char* /*table*/, const char* /*entry*/) override { return -5001; }
    int TblSetCurrent(const wchar_t* /*table*/, const wchar_t* /*entry*/) override { return -5001; }
    int TblRenameA(const char* /*table*/, const char* /*oldName*/, const char* /*newName*/) override { return -5001; }
    int TblRename(const wchar_t* /*table*/, const wchar_t* /*oldName*/, const wchar_t* /*newName*/) override { return -5001; }
    int TblDeleteA(const char* /*table*/, const char* /*entry*/) override { return -5001; }
    int TblDelete(const wchar_t* /*table*/, const wchar_t* /*entry*/) override { return -5001; }
    int TblReservedA(const char* /*name*/, int /*value*/) override { return -5001; }
    int TblReserved(const wchar_t* /*name*/, int /*value*/) override { return -5001; }
    int TblIsReferencedA(const char* /*table*/, const char* /*entry*/) override { return -5001; }
    int TblIsReferenced(const wchar_t* /*table*/, const wchar_t* /*entry*/) override { return -5001; }
    int IntersectLines(const double /*from1*/[3], const double /*to1*/[3], const double /*from2*/[3], const double /*to2*/[3], int /*onSegments*/, double /*result*/[3]) override { return -5001; }
    double PointAngle(const double /*first*/[3], const double /*second*/[3]) override { return {}; }
    double PointDistance(const double /*first*/[3], const double /*second*/[3]) override { return {}; }
    void PolarPoint(const double /*point*/[3], double /*angle*/, double /*distance*/, double /*result*/[3]) override {}
    int InitGetA(int /*flags*/, const char* /*keywords*/) override { return -5001; }
    int InitGetW(int /*flags*/, const wchar_t* /*keywords*/) override { return -5001; }
    int GetAngleA(const double /*base*/[3], const char* /*prompt*/, double* /*angle*/) override { return -5001; }
    int GetAngleW(const double /*base*/[3], const wchar_t* /*prompt*/, double* /*angle*/) override { return -5001; }
    int GetCornerA(const double /*base*/[3], const char* /*prompt*/, double /*corner*/[3]) override { return -5001; }
    int GetCornerW(const double /*base*/[3], const wchar_t* /*prompt*/, double /*corner*/[3]) override { return -5001; }
    int GetDistanceA(const double /*base*/[3], const char* /*prompt*/, double* /*distance*/) override { return -5001; }
    int GetDistanceW(const double /*base*/[3], const wchar_t* /*prompt*/, double* /*distance*/) override { return -5001; }
    int GetOrientationA(const double /*base*/[3], const char* /*prompt*/, double* /*angle*/) override { return -5001; }
    int GetOrientationW(const double /*base*/[3], const wchar_t* /*prompt*/, double* /*angle*/) override { return -5001; }
    int GetPointA(const double /*base*/[3], const char* /*prompt*/, double /*point*/[3]) override { return -5001; }
    int GetPointW(const double /*base*/[3], const wchar_t* /*prompt*/, double /*point*/[3]) override { return -5001; }
    int GetIntegerA(const char* /*prompt*/, int* /*value*/) override { return -5001; }
    int GetIntegerW(const wchar_t* /*prompt*/, int* /*value*/) override { return -5001; }
    int GetKeywordA(const char* /*prompt*/, char* /*keyword*/, int /*size*/) override { return -5001; }
    int GetKeywordW(const wchar_t* /*prompt*/, wchar_t* /*keyword*/, int /*size*/) override { return -5001; }
    int GetRealA(const char* /*prompt*/, double* /*value*/) override { return -5001; }
    int GetRealW(const wchar_t* /*prompt*/, double* /*value*/) override { return -5001; }
    int GetInputA(char* /*text*/, int /*size*/) override { return -5001; }
    int GetInputW(wchar_t* /*text*/, int /*size*/) override { return -5001; }
    int GetStringA(int /*spaces*/, const char* /*prompt*/, char* /*text*/, int /*size*/) override { return -5001; }
    int GetStringW(int /*spaces*/, const wchar_t* /*prompt*/, wchar_t* /*text*/, int /*size*/) override { return -5001; }
    void Reserved264() override {}
    int UserBreak() override { return -5001; }
    int ShowImageMenuA(const char* /*menu*/) override { return -5001; }
    int ShowImageMenuW(const wchar_t* /*menu*/) override { return -5001; }
    int FindFileA(const char* /*name*/, char* /*path*/) override { return -5001; }
    int FindFileW(const wchar_t* /*name*/, wchar_t* /*path*/) override { return -5001; }
    int GetFileDialogA(const char* /*title*/, const char* /*defaultName*/, const char* /*extensions*/, int /*flags*/, hvt_resbufA* /*result*/) override { return -5001; }
    int GetFileDialogW(const wchar_t* /*title*/, const wchar_t* /*defaultName*/, const wchar_t* /*extensions*/, int /*flags*/, hvt_resbufW* /*result*/) override { return -5001; }
    int HandEntA(const char* /*handle*/, hvt_name /*entity*/) override { return -5001; }
    int HandEnt(const wchar_t* /*handle*/, hvt_name /*entity*/) override { return -5001; }
    int TransformPointA(const double /*point*/[3], const hvt_resbufA* /*from*/, const hvt_resbufA* /*to*/, int /*displacement*/, double /*result*/[3]) override { return -5001; }
    int TransformPointW(const double /*point*/[3], const hvt_resbufW* /*from*/, const hvt_resbufW* /*to*/, int /*displacement*/, double /*result*/[3]) override { return -5001; }
    int Redraw(const hvt_name /*entity*/, int /*mode*/) override { return -5001; }
    int RegenAll() override { return -5001; }
    int GrReadA(int /*trackFlags*/, int* /*kind*/, hvt_resbufA* /*result*/, int /*cursor*/) override { return -5001; }
    int GrReadW(int /*trackFlags*/, int* /*kind*/, hvt_resbufW* /*result*/, int /*cursor*/) override { return -5001; }
    int Reserved280() override { return -5001; }
    int Reserved281() override { return -5001; }
    int GrDraw(const double /*from*/[3], const double /*to*/[3], int /*color*/, int /*highlight*/) override { return -5001; }
    int GrVecsA(const hvt_resbufA* /*vectors*/, const double /*matrix*/[4][4]) override { return -5001; }
    int GrVecsW(const hvt_resbufW* /*vectors*/, const double /*matrix*/[4][4]) override { return -5001; }
    int GrTextA(const char* /*text*/, int* /*box*/, int /*reserved*/) override { return -5001; }
    int GrTextW(const wchar_t* /*text*/, int* /*box*/, int /*reserved*/) override { return -5001; }
    int Reserved287() override { return -5001; }
    int OsnapA(const double /*point*/[3], const char* /*modes*/, double /*result*/[3]) override { return -5001; }
    int OsnapW(const double /*point*/[3], const wchar_t* /*modes*/, double /*result*/[3]) override { return -5001; }
    int OsnapByModes(const double /*point*/[3], int /*modes*/, double /*result*/[3]) override { return -5001; }
    int ParseOsnapModesA(const char* /*modes*/, short* /*bits*/) override { return -5001; }
    int ParseOsnapModesW(const wchar_t* /*modes*/, short* /*bits*/) override { return -5001; }
    int Reserved293() override { return -5001; }
    int TextBoxA(const hvt_resbufA* /*entity*/, double /*lowerLeft*/[3], double /*upperRight*/[3]) override { return -5001; }
    int TextBoxW(const hvt_resbufW* /*entity*/, double /*lowerLeft*/[3], double /*upperRight*/[3]) override { return -5001; }
    int GetPrimaryInputPoint(double /*point*/[3]) override { return -5001; }
    int DragSelectionSetA(const hvt_name /*set*/, const char* /*prompt*/, int /*cursor*/, hvt_drag_callback /*callback*/, double /*point*/[3]) override { return -5001; }
    int DragSelectionSetW(const hvt_name /*set*/, const wchar_t* /*prompt*/, int /*cursor*/, hvt_drag_callback /*callback*/, double /*point*/[3]) override { return -5001; }
    int SetDragModeA(int /*mode*/, const hvt_resbufA* /*points*/) override { return -5001; }
    int SetDragModeW(int /*mode*/, const hvt_resbufW* /*points*/) override { return -5001; }
    int ResetDragMode() override { return -5001; }
    int GetViewportListA(hvt_resbufA** /*viewports*/) override { return -5001; }
    int GetViewportListW(hvt_resbufW** /*viewports*/) override { return -5001; }
    int Reserved304() override { return -5001; }
    int Reserved305() override { return -5001; }
    int NewDocumentA(const char* /*drawing*/, const char* /*templateName*/) override { return -5001; }
    int NewDocumentW(const wchar_t* /*drawing*/, const wchar_t* /*templateName*/) override { return -5001; }
    int NewDrawingInActiveDocumentA(const char* /*drawing*/, const char* /*templateName*/) override { return -5001; }
    int NewDrawingInActiveDocumentW(const wchar_t* /*drawing*/, const wchar_t* /*templateName*/) override { return -5001; }
    int OpenDocumentA(const char* /*path*/, int /*readOnly*/) override { return -5001; }
    int OpenDocumentW(const wchar_t* /*path*/, int /*readOnly*/) override { return -5001; }
    int OpenDrawingInActiveDocumentA(const char* /*path*/, int /*readOnly*/) override { return -5001; }
    int OpenDrawingInActiveDocumentW(const wchar_t* /*path*/, int /*readOnly*/) override { return -5001; }
    int SaveActiveDocument() override { return -5001; }
    int SaveActiveDocumentAsA(const char* /*path*/) override { return -5001; }
    int SaveActiveDocumentAsW(const wchar_t* /*path*/) override { return -5001; }
    int CloseActiveDocument(int /*saveFirst*/) override { return -5001; }
    int Reserved318() override { return -5001; }
    int GetDocumentListA(hvt_resbufA** /*documents*/) override { return -5001; }
    int GetDocumentListW(hvt_resbufW** /*documents*/) override { return -5001; }
    int Reserved321() override { return -5001; }
    int Reserved322() override { return -5001; }
    int Reserved323() override { return -5001; }
    int Reserved324() override { return -5001; }
    int DrawFilePreviewA(const char* /*file*/, std::int64_t /*first*/, std::int64_t /*second*/) override { return -5001; }
    int DrawFilePreviewW(const wchar_t* /*file*/, std::int64_t /*first*/, std::int64_t /*second*/) override { return -5001; }
    int PickColorIndex(void* /*reserved*/, int /*initial*/, int /*flags*/, int* /*color*/) override { return -5001; }
    int GetBackgroundColor(int* /*color*/) override { return -5001; }
    int GetColorIndexRGB(int /*index*/, int* /*color*/) override { return -5001; }
    int Reserved330() override { return -5001; }
    int GetDisplayColorIndex(short /*type*/, short* /*index*/) override { return -5001; }
    int SetDisplayColorIndex(short /*type*/, short /*index*/) override { return -5001; }
    int ColorIndexToRGB(int /*index*/) override { return -5001; }
    int GetActiveDocumentInfoA(hvt_resbufA** /*info*/) override { return -5001; }
    int GetActiveDocumentInfoW(hvt_resbufW** /*info*/) override { return -5001; }
    int SetViewParameters(short /*documentId*/, int /*viewIndex*/, const double /*direction*/[3], const double /*upVector*/[3], const double /*target*/[3], double /*height*/) override { return -5001; }
    int SetViewA(const hvt_resbufA* /*view*/, int /*viewportIndex*/) override { return -5001; }
    int SetViewW(const hvt_resbufW* /*view*/, int /*viewportIndex*/) override { return -5001; }
    int GetDocumentViewport(short* /*documentId*/, short* /*viewport*/) override { return -5001; }
    int SetCurrentViewport(short /*documentId*/, int /*viewportIndex*/) override { return -5001; }
    int ZoomExtents(short /*documentId*/) override { return -5001; }
    int GetMainWindowHandles(std::int64_t* /*mainWindow*/, std::int64_t* /*workspace*/) override { return -5001; }
    int Reserved343(const char*, const char*) override { return -5001; }
    int Reserved344(const wchar_t*, const wchar_t*) override { return -5001; }
    int ActivateDocumentById(short /*documentId*/) override { return -5001; }
    int Reserved346(short) override { return -5001; }
    int SplineFitPolyline(const hvt_name /*entity*/) override { return -5001; }
    int DecurvePolyline(const hvt_name /*entity*/) override { return -5001; }
    int CurveFitPolyline(const hvt_name /*entity*/, int /*density*/, double /*tension*/) override { return -5001; }
    int DecurvePolylineChecked(const hvt_name /*entity*/) override { return -5001; }
    hvt_resbufA* TrackedInputA(const char* /*prompt*/, int /*flags*/) override { return nullptr; }
    hvt_resbufW* TrackedInputW(const wchar_t* /*prompt*/, int /*flags*/) override { return nullptr; }
    int GetExtents(const hvt_name /*name*/, double /*minimum*/[3], double /*maximum*/[3]) override { return -5001; }
    int Reserved354() override { return -5001; }
    int LookupDocumentA(const char* /*text*/, short /*documentId*/, void* /*reserved1*/, void* /*reserved2*/) override { return -5001; }
    int LookupDocumentW(const wchar_t* /*text*/, short /*documentId*/, void* /*reserved1*/, void* /*reserved2*/) override { return -5001; }
    int AddSelectHookA(hvt_hook_callback /*callback*/, const char* /*application*/) override { return -5001; }
    int AddSelectHookW(hvt_hook_callback /*callback*/, const wchar_t* /*application*/) override { return -5001; }
    int SetSelectClientCallback(void* /*callback*/, void** /*previous*/) override { return -5001; }
    int RemoveSelectHook(hvt_hook_callback /*callback*/) override { return -5001; }
    int ClearSelectClientCallback() override { return -5001; }
    int ClearSelectHooks() override { return -5001; }
    int SetMouseHook(hvt_mouse_callback /*callback*/, int /*mode*/) override { return -5001; }
    int ClearMouseHook() override { return -5001; }
    int AddDatabaseHookA(hvt_hook_callback /*callback*/, const char* /*application*/) override { return -5001; }
    int AddDatabaseHookW(hvt_hook_callback /*callback*/, const wchar_t* /*application*/) override { return -5001; }
    int RemoveDatabaseHook(hvt_hook_callback /*callback*/) override { return -5001; }
    int ClearDatabaseHooks() override { return -5001; }
    int GetNotifiedEntity(const hvt_name /*entity*/, hvt_name /*notified*/) override { return -5001; }
    hvt_resbufA* GetNotifiedEntityDataA(const hvt_name /*entity*/, int /*openErased*/) override { return nullptr; }
    hvt_resbufW* GetNotifiedEntityDataW(const hvt_name /*entity*/, int /*openErased*/) override { return nullptr; }
    int ModifyNotifiedEntityA(const hvt_resbufA* /*data*/) override { return -5001; }
    int ModifyNotifiedEntityW(const hvt_resbufW* /*data*/) override { return -5001; }
    int GetNotificationKind() override { return -5001; }
    int HasDatabaseHooks() override { return -5001; }
    int HasDatabaseHooks2() override { return -5001; }
    int GetMouseHookMode() override { return -5001; }
    int SetLispCommandHelpA(const char* /*command*/, const char* /*helpFile*/, const char* /*topic*/) override { return -5001; }
    int SetLispCommandHelpW(const wchar_t* /*command*/, const wchar_t* /*helpFile*/, const wchar_t* /*topic*/) override { return -5001; }
    int AddImageLibraryA(const char* /*first*/, const char* /*second*/, const char* /*third*/, short /*value*/) override { return -5001; }
    int AddImageLibraryW(const wchar_t* /*first*/, const wchar_t* /*second*/, const wchar_t* /*third*/, short /*value*/) override { return -5001; }
    short GetImageTypeA(const char* /*first*/, const char* /*second*/) override { return {}; }
    short GetImageTypeW(const wchar_t* /*first*/, const wchar_t* /*second*/) override { return {}; }
    int DeleteImageLibraryA(const char* /*first*/, const char* /*second*/) override { return -5001; }
    int DeleteImageLibraryW(const wchar_t* /*first*/, const wchar_t* /*second*/) override { return -5001; }
    int EraseSelectionSet(const hvt_name /*set*/) override { return -5001; }
    int EraseCurrentSpace() override { return -5001; }
    int ClearUndo() override { return -5001; }
    int SetPickfirstSet(const hvt_name /*set*/) override { return -5001; }
    int Reserved390() override { return -5001; }
    int Reserved391() override { return -5001; }
    int Reserved392(const hvt_name) override { return -5001; }
    int GetUnavailableListA(hvt_resbufA** /*list*/) override { return -5001; }
    int GetUnavailableListW(hvt_resbufW** /*list*/) override { return -5001; }
    CKrUserImageTracker* CreateUserImageTracker(const double /*first*/[2], const double /*second*/[2], void* /*reserved*/, hvt_image_callback /*callback*/, void* /*data*/) override { return nullptr; }
    int DeleteUserImageTracker(CKrUserImageTracker* /*tracker*/) override { return -5001; }
    int Reserved397() override { return -5001; }
    void Reserved398() override {}
    int Reserved399(short) override { return -5001; }
    int Reserved400() override { return -5001; }
    void Reserved401() override {}
    int Reserved402() override { return -5001; }
    int Reserved403() override { return -5001; }
    int Reserved404() override { return -5001; }
    int GetIniStringA(const char* /*section*/, const char* /*key*/, const char* /*defaultText*/, char* /*buffer*/, int /*size*/) override { return -5001; }
    int GetIniStringW(const wchar_t* /*section*/, const wchar_t* /*key*/, const wchar_t* /*defaultText*/, wchar_t* /*buffer*/, int /*size*/) override { return -5001; }
    int GetIniIntA(const char* /*section*/, const char* /*key*/, int /*defaultValue*/) override { return -5001; }
    int GetIniIntW(const wchar_t* /*section*/, const wchar_t* /*key*/, int /*defaultValue*/) override { return -5001; }
    int WriteIniStringA(const char* /*section*/, const char* /*key*/, const char* /*value*/) override { return -5001; }
    int WriteIniStringW(const wchar_t* /*section*/, const wchar_t* /*key*/, const wchar_t* /*value*/) override { return -5001; }
    int WriteIniIntA(const char* /*section*/, const char* /*key*/, int /*value*/) override { return -5001; }
    int WriteIniIntW(const wchar_t* /*section*/, const wchar_t* /*key*/, int /*value*/) override { return -5001; }
    int DeleteRegistryEntryA(const char* /*path*/, const char* /*value*/) override { return -5001; }
    int DeleteRegistryEntryW(const wchar_t* /*path*/, const wchar_t* /*value*/) override { return -5001; }
    hvt_resbufA* GetRegistrySubkeysA(const char* /*path*/, short /*reserved*/) override { return nullptr; }
    hvt_resbufW* GetRegistrySubkeysW(const wchar_t* /*path*/) override { return nullptr; }
    hvt_resbufA* GetRegistryValueA(const char* /*path*/, const char* /*value*/) override { return nullptr; }
    hvt_resbufW* GetRegistryValueW(const wchar_t* /*path*/, const wchar_t* /*value*/) override { return nullptr; }
    int SetRegistryValueA(const char* /*path*/, const char* /*value*/, const char* /*text*/) override { return -5001; }
    int SetRegistryValueW(const wchar_t* /*path*/, const wchar_t* /*value*/, const wchar_t* /*text*/) override { return -5001; }
    int RemoveFileA(const char* /*file*/) override { return -5001; }
    int RemoveFileW(const wchar_t* /*file*/) override { return -5001; }
    int CopyOrAppendFileA(const char* /*source*/, const char* /*target*/, int /*append*/, int* /*size*/) override { return -5001; }
    int CopyOrAppendFileW(const wchar_t* /*source*/, const wchar_t* /*target*/, int /*append*/, int* /*size*/) override { return -5001; }
    int RenameFileA(const char* /*source*/, const char* /*target*/) override { return -5001; }
    int RenameFileW(const wchar_t* /*source*/, const wchar_t* /*target*/) override { return -5001; }
    int GetFileByteSizeA(const char* /*file*/, int* /*size*/) override { return -5001; }
    int GetFileByteSizeW(const wchar_t* /*file*/, int* /*size*/) override { return -5001; }
    int GetFileModifiedTimeA(const char* /*file*/, int* /*year*/, int* /*month*/, int* /*dayOfWeek*/, int* /*day*/, int* /*hour*/, int* /*minute*/, int* /*second*/, int* /*milliseconds*/) override { return -5001; }
    int GetFileModifiedTimeW(const wchar_t* /*file*/, int* /*year*/, int* /*month*/, int* /*dayOfWeek*/, int* /*day*/, int* /*hour*/, int* /*minute*/, int* /*second*/, int* /*milliseconds*/) override { return -5001; }
    int IsDirectoryA(const char* /*path*/) override { return -5001; }
    int IsDirectoryW(const wchar_t* /*path*/) override { return -5001; }
    int ListDirectoryA(const char* /*folder*/, const char* /*pattern*/, int /*mode*/, hvt_resbufA** /*names*/) override { return -5001; }
    int ListDirectoryW(const wchar_t* /*folder*/, const wchar_t* /*pattern*/, int /*mode*/, hvt_resbufW** /*names*/) override { return -5001; }
    int GetPathDirectoryA(const char* /*path*/, char* /*buffer*/, int /*size*/) override { return -5001; }
    int GetPathDirectoryW(const wchar_t* /*path*/, wchar_t* /*buffer*/, int /*size*/) override { return -5001; }
    int GetPathBaseNameA(const char* /*path*/, char* /*buffer*/, int /*size*/) override { return -5001; }
    int GetPathBaseNameW(const wchar_t* /*path*/, wchar_t* /*buffer*/, int /*size*/) override { return -5001; }
    int GetPathExtensionA(const char* /*path*/, char* /*buffer*/, int /*size*/) override { return -5001; }
    int GetPathExtensionW(const wchar_t* /*path*/, wchar_t* /*buffer*/, int /*size*/) override { return -5001; }
    int MakeTempFileNameA(const char* /*pattern*/, const char* /*folder*/, const char* /*extension*/, char* /*buffer*/, int /*size*/) override { return -5001; }
    int MakeTempFileNameW(const wchar_t* /*pattern*/, const wchar_t* /*folder*/, const wchar_t* /*extension*/, wchar_t* /*buffer*/, int /*size*/) override { return -5001; }
    int DictAddA(const hvt_name /*dictionary*/, const char* /*key*/, const hvt_name /*object*/) override { return -5001; }
    int DictAdd(const hvt_name /*dictionary*/, const wchar_t* /*key*/, const hvt_name /*object*/) override { return -5001; }
    int DictRemoveA(const hvt_name /*dictionary*/, const char* /*key*/, hvt_name /*object*/) override { return -5001; }
    int DictRemove(const hvt_name /*dictionary*/, const wchar_t* /*key*/, hvt_name /*object*/) override { return -5001; }
    hvt_resbufA* DictNextA(const hvt_name /*dictionary*/, int /*rewind*/) override { return nullptr; }
    hvt_resbufW* DictNext(const hvt_name /*dictionary*/, int /*rewind*/) override { return nullptr; }
    hvt_resbufA* DictSearchA(const hvt_name /*dictionary*/, const char* /*key*/, int /*setNext*/) override { return nullptr; }
    hvt_resbufW* DictSearch(const hvt_name /*dictionary*/, const wchar_t* /*key*/, int /*setNext*/) override { return nullptr; }
    int DictRenameA(const hvt_name /*dictionary*/, const char* /*oldKey*/, const char* /*newKey*/) override { return -5001; }
    int DictRename(const hvt_name /*dictionary*/, const wchar_t* /*oldKey*/, const wchar_t* /*newKey*/) override { return -5001; }
    int NamedObjDict(hvt_name /*dictionary*/) override { return -5001; }
    int GetCurveArea(const hvt_name /*curve*/, double* /*area*/) override { return -5001; }
    int GetCurveClosestPoint(const hvt_name /*curve*/, const double /*point*/[3], int /*extend*/, double /*result*/[3]) override { return -5001; }
    int GetCurveClosestPointProjected(const hvt_name /*curve*/, const double /*point*/[3], const double /*direction*/[3], int /*extend*/, double /*result*/[3]) override { return -5001; }
    int GetCurveDistAtParam(const hvt_name /*curve*/, double /*parameter*/, double* /*distance*/) override { return -5001; }
    int GetCurveDistAtPoint(const hvt_name /*curve*/, const double /*point*/[3], double* /*distance*/) override { return -5001; }
    int GetCurveEndParam(const hvt_name /*curve*/, double* /*parameter*/) override { return -5001; }
    int GetCurveEndPoint(const hvt_name /*curve*/, double /*point*/[3]) override { return -5001; }
    int GetCurveStartParam(const hvt_name /*curve*/, double* /*parameter*/) override { return -5001; }
    int GetCurveStartPoint(const hvt_name /*curve*/, double /*point*/[3]) override { return -5001; }
    int GetCurveParamAtDist(const hvt_name /*curve*/, double /*distance*/, double* /*parameter*/) override { return -5001; }
    int GetCurvePointAtDist(const hvt_name /*curve*/, double /*distance*/, double /*point*/[3]) override { return -5001; }
    int GetCurvePointAtParam(const hvt_name /*curve*/, double /*parameter*/, double /*point*/[3]) override { return -5001; }
    int GetCurveParamAtPoint(const hvt_name /*curve*/, const double /*point*/[3], double* /*parameter*/) override { return -5001; }
    int GetCurveFirstDeriv(const hvt_name /*curve*/, double /*parameter*/, double /*vector*/[3]) override { return -5001; }
    int GetCurveSecondDeriv(const hvt_name /*curve*/, double /*parameter*/, double /*vector*/[3]) override { return -5001; }
    int IsCurveClosed(const hvt_name /*curve*/, int* /*closed*/) override { return -5001; }
    int IsCurvePeriodic(const hvt_name /*curve*/, int* /*periodic*/) override { return -5001; }
    int IsCurvePlanar(const hvt_name /*curve*/, int* /*planar*/) override { return -5001; }
    int TranslateTextA(const char* /*context*/, const char* /*text*/, char* /*buffer*/, int /*size*/) override { return -5001; }
    int TranslateTextW(const wchar_t* /*context*/, const wchar_t* /*text*/, wchar_t* /*buffer*/, int /*size*/) override { return -5001; }
    int GetXDataSizeW(const hvt_resbufW* /*xdata*/, int* /*size*/) override { return -5001; }
    int GetXDataSizeA(const hvt_resbufA* /*xdata*/, int* /*size*/) override { return -5001; }
    int HostLoadDialogA(const char* /*file*/, int* /*id*/) override { return -5001; }
    int HostLoadDialogW(const wchar_t* /*file*/, int* /*id*/) override { return -5001; }
    int HostUnloadDialog(int /*file*/) override { return -5001; }
    int HostNewDialogA(const char* /*name*/, int /*file*/, hvt_dialog_callbackA /*callback*/, hvt_dialog* /*dialog*/) override { return -5001; }
    int HostNewDialogW(const wchar_t* /*name*/, int /*file*/, hvt_dialog_callbackW /*callback*/, hvt_dialog* /*dialog*/) override { return -5001; }
    int HostNewPositionedDialogA(const char* /*name*/, int /*file*/, hvt_dialog_callbackA /*callback*/, int /*x*/, int /*y*/, hvt_dialog* /*dialog*/) override { return -5001; }
    int HostNewPositionedDialogW(const wchar_t* /*name*/, int /*file*/, hvt_dialog_callbackW /*callback*/, int /*x*/, int /*y*/, hvt_dialog* /*dialog*/) override { return -5001; }
    int HostStartDialog(hvt_dialog /*dialog*/, int* /*status*/) override { return -5001; }
    int HostDoneDialog(hvt_dialog /*dialog*/, int /*status*/) override { return -5001; }
    int HostDonePositionedDialog(hvt_dialog /*dialog*/, int /*status*/, int* /*x*/, int* /*y*/) override { return -5001; }
    int HostTermDialog() override { return -5001; }
    int HostActionTileA(hvt_dialog /*dialog*/, const char* /*key*/, hvt_dialog_callbackA /*callback*/) override { return -5001; }
    int HostActionTileW(hvt_dialog /*dialog*/, const wchar_t* /*key*/, hvt_dialog_callbackW /*callback*/) override { return -5001; }
    int HostSetTileA(hvt_dialog /*dialog*/, const char* /*key*/, const char* /*value*/) override { return -5001; }
    int HostSetTileW(hvt_dialog /*dialog*/, const wchar_t* /*key*/, const wchar_t* /*value*/) override { return -5001; }
    int HostGetTileA(hvt_dialog /*dialog*/, const char* /*key*/, char* /*buffer*/, int /*size*/) override { return -5001; }
    int HostGetTileW(hvt_dialog /*dialog*/, const wchar_t* /*key*/, wchar_t* /*buffer*/, int /*size*/) override { return -5001; }
    int HostClientDataTileA(hvt_dialog /*dialog*/, const char* /*key*/, void* /*data*/) override { return -5001; }
    int HostClientDataTileW(hvt_dialog /*dialog*/, const wchar_t* /*key*/, void* /*data*/) override { return -5001; }
    int HostModeTileA(hvt_dialog /*dialog*/, const char* /*key*/, short /*mode*/) override { return -5001; }
    int HostModeTileW(hvt_dialog /*dialog*/, const wchar_t* /*key*/, short /*mode*/) override { return -5001; }
    int HostDimensionsTileA(hvt_dialog /*dialog*/, const char* /*key*/, short* /*width*/, short* /*height*/) override { return -5001; }
    int HostDimensionsTileW(hvt_dialog /*dialog*/, const wchar_t* /*key*/, short* /*width*/, short* /*height*/) override { return -5001; }
    int HostOperation22A(hvt_dialog /*dialog*/, const char* /*key*/, short /*value*/) override { return -5001; }
    int HostOperation22W(hvt_dialog /*dialog*/, const wchar_t* /*key*/, short /*value*/) override { return -5001; }
    int HostStartListA(hvt_dialog /*dialog*/, const char* /*key*/, short /*operation*/, short /*index*/) override { return -5001; }
    int HostStartListW(hvt_dialog /*dialog*/, const wchar_t* /*key*/, short /*operation*/, short /*index*/) override { return -5001; }
    int HostAddListA(const char* /*item*/) override { return -5001; }
    int HostAddListW(const wchar_t* /*item*/) override { return -5001; }
    int HostOperation25A(hvt_dialog /*dialog*/, char* /*buffer*/, int /*size*/) override { return -5001; }
    int HostOperation25W(hvt_dialog /*dialog*/, wchar_t* /*buffer*/, int /*size*/) override { return -5001; }
    int HostEndList() override { return -5001; }
    int HostOperation27A(hvt_dialog /*dialog*/, const char* /*key*/, const char* /*text*/) override { return -5001; }
    int HostOperation27W(hvt_dialog /*dialog*/, const wchar_t* /*key*/, const wchar_t* /*text*/) override { return -5001; }
    int HostOperation28A(hvt_dialog /*dialog*/, const char* /*key*/, const char* /*text*/) override { return -5001; }
    int HostOperation28W(hvt_dialog /*dialog*/, const wchar_t* /*key*/, const wchar_t* /*text*/) override { return -5001; }
    int HostOperation29A(hvt_dialog /*dialog*/, const char* /*key*/, void* /*value*/, void* /*first*/, void* /*second*/, void* /*third*/, void* /*fourth*/) override { return -5001; }
    int HostOperation29W(hvt_dialog /*dialog*/, const wchar_t* /*key*/, void* /*value*/, void* /*first*/, void* /*second*/, void* /*third*/, void* /*fourth*/) override { return -5001; }
    int HostOperation30A(hvt_dialog /*dialog*/, const char* /*key*/, short /*value*/, int /*first*/, int /*second*/, int /*third*/, int /*fourth*/) override { return -5001; }
    int HostOperation30W(hvt_dialog /*dialog*/, const wchar_t* /*key*/, short /*value*/, int /*first*/, int /*second*/, int /*third*/, int /*fourth*/) override { return -5001; }
    int HostStartImageA(hvt_dialog /*dialog*/, const char* /*key*/) override { return -5001; }
    int HostStartImageW(hvt_dialog /*dialog*/, const wchar_t* /*key*/) override { return -5001; }
    int HostOperation32(hvt_dialog /*dialog*/) override { return -5001; }
    int HostFillImage(int /*x*/, int /*y*/, int /*width*/, short /*height*/, short /*color*/) override { return -5001; }
    int HostVectorImage(int /*x1*/, int /*y1*/, int /*x2*/, short /*y2*/, short /*color*/) override { return -5001; }
    int HostSlideImageA(short /*x*/, short /*y*/, short /*width*/, short /*height*/, const char* /*name*/) override { return -5001; }
    int HostSlideImageW(short /*x*/, short /*y*/, short /*width*/, short /*height*/, const wchar_t* /*name*/) override { return -5001; }
    int HostOperation36A(short /*x*/, short /*y*/, short /*width*/, short /*height*/, const char* /*name*/) override { return -5001; }
    int HostOperation36W(short /*x*/, short /*y*/, short /*width*/, short /*height*/, const wchar_t* /*name*/) override { return -5001; }
    int HostOperation37A(short /*x*/, short /*y*/, short /*width*/, short /*height*/, const char* /*name*/) override { return -5001; }
    int HostOperation37W(short /*x*/, short /*y*/, short /*width*/, short /*height*/, const wchar_t* /*name*/) override { return -5001; }
    int HostOperation38A(short /*x*/, short /*y*/, short /*width*/, short /*height*/, const char* /*name*/) override { return -5001; }
    int HostOperation38W(short /*x*/, short /*y*/, short /*width*/, short /*height*/, const wchar_t* /*name*/) override { return -5001; }
    int HostOperation39A(short /*x*/, short /*y*/, short /*width*/, short /*height*/, const char* /*first*/, const char* /*second*/) override { return -5001; }
    int HostOperation39W(short /*x*/, short /*y*/, short /*width*/, short /*height*/, const wchar_t* /*first*/, const wchar_t* /*second*/) override { return -5001; }
    int NewDialogA(const char* /*name*/, int /*file*/, hvt_dialog_callbackA /*callback*/, hvt_dialog* /*dialog*/) override { return -5001; }
    int NewDialogW(const wchar_t* /*name*/, int /*file*/, hvt_dialog_callbackW /*callback*/, hvt_dialog* /*dialog*/) override { return -5001; }
    int LoadDialogA(const char* /*file*/, int* /*id*/) override { return -5001; }
    int LoadDialogW(const wchar_t* /*file*/, int* /*id*/) override { return -5001; }
    int UnloadDialog(int /*file*/) override { return -5001; }
    int StartDialog(hvt_dialog /*dialog*/, int* /*status*/) override { return -5001; }
    int DoneDialog(hvt_dialog /*dialog*/, int /*status*/) override { return -5001; }
    int NewPositionedDialogA(const char* /*name*/, int /*file*/, hvt_dialog_callbackA /*callback*/, int /*x*/, int /*y*/, hvt_dialog* /*dialog*/) override { return -5001; }
    int NewPositionedDialogW(const wchar_t* /*name*/, int /*file*/, hvt_dialog_callbackW /*callback*/, int /*x*/, int /*y*/, hvt_dialog* /*dialog*/) override { return -5001; }
    int DonePositionedDialog(hvt_dialog /*dialog*/, int /*status*/, int* /*x*/, int* /*y*/) override { return -5001; }
    int TermDialog() override { return -5001; }
    int StartListA(hvt_dialog /*dialog*/, const char* /*key*/, short /*operation*/, short /*index*/) override { return -5001; }
    int StartListW(hvt_dialog /*dialog*/, const wchar_t* /*key*/, short /*operation*/, short /*index*/) override { return -5001; }
    int AddListA(const char* /*item*/) override { return -5001; }
    int AddListW(const wchar_t* /*item*/) override { return -5001; }
    int GetListStringA(hvt_dialog /*dialog*/, const char* /*key*/, char* /*buffer*/, int /*size*/, int /*index*/) override { return -5001; }
    int GetListStringW(hvt_dialog /*dialog*/, const wchar_t* /*key*/, wchar_t* /*buffer*/, int /*size*/, int /*index*/) override { return -5001; }
    int EndList() override { return -5001; }
    int GetAttrA(hvt_dialog /*dialog*/, const char* /*key*/, const char* /*attribute*/, char* /*buffer*/, int /*size*/) override { return -5001; }
    int GetAttrW(hvt_dialog /*dialog*/, const wchar_t* /*key*/, const wchar_t* /*attribute*/, wchar_t* /*buffer*/, int /*size*/) override { return -5001; }
    int GetAttrStringA(hvt_tile /*tile*/, const char* /*attribute*/, char* /*buffer*/, int /*size*/) override { return -5001; }
    int GetAttrStringW(hvt_tile /*tile*/, const wchar_t* /*attribute*/, wchar_t* /*buffer*/, int /*size*/) override { return -5001; }
    int GetTileA(hvt_dialog /*dialog*/, const char* /*key*/, char* /*buffer*/, int /*size*/) override { return -5001; }
    int GetTileW(hvt_dialog /*dialog*/, const wchar_t* /*key*/, wchar_t* /*buffer*/, int /*size*/) override { return -5001; }
    int SetTileA(hvt_dialog /*dialog*/, const char* /*key*/, const char* /*value*/) override { return -5001; }
    int SetTileW(hvt_dialog /*dialog*/, const wchar_t* /*key*/, const wchar_t* /*value*/) override { return -5001; }
    int ActionTileA(hvt_dialog /*dialog*/, const char* /*key*/, hvt_dialog_callbackA /*callback*/) override { return -5001; }
    int ActionTileW(hvt_dialog /*dialog*/, const wchar_t* /*key*/, hvt_dialog_callbackW /*callback*/) override { return -5001; }
    int ModeTileA(hvt_dialog /*dialog*/, const char* /*key*/, short /*mode*/) override { return -5001; }
    int ModeTileW(hvt_dialog /*dialog*/, const wchar_t* /*key*/, short /*mode*/) override { return -5001; }
    int DimensionsTileA(hvt_dialog /*dialog*/, const char* /*key*/, short* /*width*/, short* /*height*/) override { return -5001; }
    int DimensionsTileW(hvt_dialog /*dialog*/, const wchar_t* /*key*/, short* /*width*/, short* /*height*/) override { return -5001; }
    int StartImageA(hvt_dialog /*dialog*/, const char* /*key*/) override { return -5001; }
    int StartImageW(hvt_dialog /*dialog*/, const wchar_t* /*key*/) override { return -5001; }
    int FillImage(int /*x*/, int /*y*/, int /*width*/, short /*height*/, short /*color*/) override { return -5001; }
    int SlideImageA(short /*x*/, short /*y*/, short /*width*/, short /*height*/, const char* /*slide*/) override { return -5001; }
    int SlideImageW(short /*x*/, short /*y*/, short /*width*/, short /*height*/, const wchar_t* /*slide*/) override { return -5001; }
    int VectorImage(int /*x1*/, int /*y1*/, int /*x2*/, short /*y2*/, short /*color*/) override { return -5001; }
    int EndImage() override { return -5001; }
    int ClientDataTileA(hvt_dialog /*dialog*/, const char* /*key*/, void* /*data*/) override { return -5001; }
    int ClientDataTileW(hvt_dialog /*dialog*/, const wchar_t* /*key*/, void* /*data*/) override { return -5001; }
    int GetTileKeyA(hvt_tile /*tile*/, char* /*buffer*/, int /*size*/) override { return -5001; }
    int GetTileKeyW(hvt_tile /*tile*/, wchar_t* /*buffer*/, int /*size*/) override { return -5001; }
    int PushResourceModule(void* /*module*/) override { return -5001; }
    void PopResourceModule() override {}
    int RegisterModelessDialog(std::uint64_t /*window*/, void* /*module*/) override { return -5001; }
    int UnregisterModelessDialog(std::uint64_t /*window*/) override { return -5001; }
    int AddSupportPathA(const char* /*folder*/) override { return -5001; }
    int AddSupportPathW(const wchar_t* /*folder*/) override { return -5001; }
    int RemoveSupportPathA(const char* /*folder*/) override { return -5001; }
    int RemoveSupportPathW(const wchar_t* /*folder*/) override { return -5001; }
    int GetLoadedApplicationsA(unsigned /*sources*/, hvt_resbufA** /*applications*/) override { return -5001; }
    int GetLoadedApplicationsW(unsigned /*sources*/, hvt_resbufW** /*applications*/) override { return -5001; }
    int GetPlotDevicesA(hvt_resbufA** /*devices*/) override { return -5001; }
    int GetPlotDevicesW(hvt_resbufW** /*devices*/) override { return -5001; }
    int GetMediaNamesA(const char* /*device*/, hvt_resbufA** /*media*/) override { return -5001; }
    int GetMediaNamesW(const wchar_t* /*device*/, hvt_resbufW** /*media*/) override { return -5001; }
    int LoadBitmapA(const char* /*file*/, std::int64_t* /*bitmap*/) override { return -5001; }
    int LoadBitmapW(const wchar_t* /*file*/, std::int64_t* /*bitmap*/) override { return -5001; }
    int GetProfileValueA(const char* /*group*/, const char* /*key*/, hvt_resbufA** /*value*/) override { return -5001; }
    int GetProfileValueW(const wchar_t* /*group*/, const wchar_t* /*key*/, hvt_resbufW** /*value*/) override { return -5001; }
    int SetProfileValueA(const char* /*group*/, const char* /*key*/, const hvt_resbufA* /*value*/) override { return -5001; }
    int SetProfileValueW(const wchar_t* /*group*/, const wchar_t* /*key*/, const hvt_resbufW* /*value*/) override { return -5001; }
    int OdResBufPtrToHvt(OdResBuf* /*chain*/, hvt_resbufW** /*result*/, int /*extendedData*/, int /*markers*/) override { return -5001; }
    int HvtToOdResBuf(const hvt_resbufW* /*chain*/, OdResBuf** /*result*/, int /*count*/) override { return -5001; }
    int PrependPointResBuf(hvt_resbufW** /*chain*/, int /*type*/, double /*x*/, double /*y*/, double /*z*/) override { return -5001; }
    CKrDocument* GetDocument() override { return nullptr; }
    OdDbDatabase* GetDatabaseUnchecked() override { return nullptr; }
    OdDbDatabase* GetDatabase() override { return nullptr; }
    CKrUserIO* GetUserIO() override { return nullptr; }
    CKrUserIO* GetDocumentUserIO() override { return nullptr; }
    OdGsView* GetActiveView() override { return nullptr; }
    bool TestSelectionFilter(const hvt_name /*entity*/, const hvt_resbufW* /*filter*/) override { return {}; }
    CKrImages* GetImageLibraries() override { return nullptr; }
    int ClientDataTileS(hvt_dialog /*dialog*/, const wchar_t* /*key*/, const wchar_t* /*data*/) override { return -5001; }
    int SetToolBarVisibleByName(const wchar_t* /*name*/, int /*show*/) override { return -5001; }
    int ReplaceTypeWithEntityName(hvt_resbufW* /*chain*/, const hvt_name /*entity*/) override { return -5001; }
    int RemoveResBufByCode(hvt_resbufW** /*chain*/, int /*type*/) override { return -5001; }
    CHvtDatabaseReactor* GetDatabaseReactor() override { return nullptr; }
    CHvtDatabaseReactor* GetDatabaseHooks() override { return nullptr; }
    CHvtSelectReactor* GetSelectReactor() override { return nullptr; }
    CHvtSelectReactor* GetSelectHooks() override { return nullptr; }
    int OdResBufToHvt(OdResBuf* /*chain*/, hvt_resbufW** /*result*/, int /*extendedData*/, int /*markers*/) override { return -5001; }
    void StartUndoRecord() override {}
    CHvtSelectionSets* GetSelectionSets() override { return nullptr; }
    int ForwardNamePairToLisp(const wchar_t* /*first*/, const wchar_t* /*second*/, const int* /*code*/) override { return -5001; }
    int ForwardNameAndCodeToLisp(const wchar_t* /*name*/, int /*code*/) override { return -5001; }
    int ForwardNameToLisp(const wchar_t* /*name*/) override { return -5001; }
    int ForwardApiLibraryToLisp(const wchar_t* /*file*/, int /*load*/) override { return -5001; }
    int ForwardLispFileToLisp(const wchar_t* /*file*/) override { return -5001; }
    hvt_resbufW* GetLispChainFromEngine() override { return nullptr; }
    int ForwardResultToLisp(hvt_resbufW* /*result*/) override { return -5001; }
    int EvaluateText(const wchar_t* /*text*/, hvt_resbufW** /*result*/) override { return -5001; }
    int EvaluateList(const hvt_resbufW* /*list*/, hvt_resbufW** /*result*/) override { return -5001; }
    hvt_resbufW* GetLispChain2FromEngine() override { return nullptr; }
    int ForwardNameQueryToLisp(const wchar_t* /*name*/, hvt_resbufW** /*value*/) override { return -5001; }
    int ForwardNameValueToLisp(const wchar_t* /*name*/, const hvt_resbufW* /*value*/) override { return -5001; }
    void ResetErrno() override {}
    int MakeStringResBuf(int /*type*/, const wchar_t* /*text*/, hvt_resbufW** /*chain*/) override { return -5001; }
    int MakeTextResBufs(int /*type*/, const wchar_t* /*text*/, hvt_resbufW** /*chain*/) override { return -5001; }
    int MakeBinaryResBuf(int /*type*/, const void* /*bytes*/, int /*length*/, hvt_resbufW** /*chain*/) override { return -5001; }
    int MakeShortResBuf(int /*type*/, int /*value*/, hvt_resbufW** /*chain*/) override { return -5001; }
    int MakeLongResBuf(int /*type*/, int /*value*/, hvt_resbufW** /*chain*/) override { return -5001; }
    int MakeRealResBuf(int /*type*/, double /*value*/, hvt_resbufW** /*chain*/) override { return -5001; }
    int MakePointResBuf(int /*type*/, double /*x*/, double /*y*/, double /*z*/, hvt_resbufW** /*chain*/) override { return -5001; }
    int MakeNameResBuf(int /*type*/, const hvt_name /*name*/, hvt_resbufW** /*chain*/) override { return -5001; }
    int MakeEmptyResBuf(int /*type*/, hvt_resbufW** /*chain*/) override { return -5001; }
    int ForwardToLispEngine(int /*code*/) override { return -5001; }
    void SetDocument(CKrDocument* /*document*/) override {}
    void ResetUndoRecordFlag() override {}
    void ClearUndoRecordFlag() override {}
    int ForwardCodeToLisp(int /*code*/) override { return -5001; }
};
