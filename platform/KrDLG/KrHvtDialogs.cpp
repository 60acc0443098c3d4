#include "KrHvtDialogs.h"
#include <atomic>

namespace {
int krNextDialogsSerial()
{
    static std::atomic<int> serial{0};
    return ++serial;
}
} // namespace

CHvtDialogs* CreateHvtDialogs()
{
    return new CHvtDialogsRecorder;
}

void DeleteHvtDialogs(CHvtDialogs* dialogs)
{
    delete dialogs;
}

CHvtDialogsRecorder::CHvtDialogsRecorder() : serial(krNextDialogsSerial()) {}

void CHvtDialogsRecorder::SetDocument(CKrDocument* value)
{
    document = value;
    calls.push_back(value ? "document" : "document null");
}

void CHvtDialogsRecorder::SetEngineValue(std::intptr_t value)
{
    engineValue = value;
    calls.push_back("engine " + std::to_string(value));
}

void CHvtDialogsRecorder::SetAPI(CKrAPI2* value)
{
    api = value;
    calls.push_back(value ? "api" : "api null");
}

void CHvtDialogsRecorder::SetImageLibraries(CKrImages* value)
{
    images = value;
    calls.push_back(value ? "images" : "images null");
}
