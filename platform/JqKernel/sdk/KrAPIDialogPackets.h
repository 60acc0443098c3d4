#pragma once
// What the action of a DCL dialog's tile receives (hvt_dialog_callbackA/W of
// KrAPITypes.h): the dialog, the tile, the tile's value (narrow text in the
// locale's encoding for the narrow kind), the tile's client data, the
// reason (1 chosen, 2 an edit box left, 3 a slider dragged, 4 a double
// click) and, for an image tile, the point picked. The value lives as long
// as the call.
#include "KrAPITypes.h"

struct hvt_callback_packetA
{
    hvt_dialog dialog;
    hvt_tile tile;
    const char* value;
    void* client_data;
    int reason;
    int x;
    int y;
};

struct hvt_callback_packetW
{
    hvt_dialog dialog;
    hvt_tile tile;
    const wchar_t* value;
    void* client_data;
    int reason;
    int x;
    int y;
};
