#pragma once
// Whether the current call on the GUI thread comes from an automation (COM)
// client. The automation server marks its calls with a Scope.
class CKrEventHelperInfo
{
public:
    static CKrEventHelperInfo& Get();
    bool IsInsideCOM() const { return m_insideCOM > 0; }

    // Marks the calls made during its lifetime (nests).
    class Scope
    {
    public:
        Scope() { ++Get().m_insideCOM; }
        ~Scope() { --Get().m_insideCOM; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

private:
    int m_insideCOM = 0;
};
