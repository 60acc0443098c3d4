#pragma once
// The object of an extended-API library: its factory "GetKrARX" answers one.
// Self-contained, so that such a library can be built against it alone.

class CKrARX
{
public:
    // Starts the API.
    virtual void Start() = 0;
    // Stops the API.
    virtual void Stop() = 0;

protected:
    ~CKrARX() = default;
};
