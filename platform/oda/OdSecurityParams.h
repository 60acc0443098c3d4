#pragma once
// How a drawing is to be encrypted and signed when it is saved. The
// database keeps one set in memory once it is given one; this build writes
// ASCII DXF only, which carries none of it: no file is encrypted or signed.
#include "OdString.h"
#include "OdaCommon.h"

struct OdSecurityParams
{
    OdUInt32 nFlags = 0;
    OdString password;
    OdUInt32 nProvType = 0;
    OdString provName;
    OdUInt32 nAlgId = 0x6801; // RC4
    OdUInt32 nKeyLength = 40;
    OdString sCertSubject;
    OdString sCertIssuer;
    OdString sCertSerialNum;
    OdString sComment;
    OdString sTimeServer;
};
