#pragma once
// The associative-pattern utilities of the kernel, when a module provides
// them: they tell a block reference that is a linear or circular pattern
// of copies from any other.
class OdDbObjectId;

class CKrAssocPatternUtils
{
public:
    enum PatternKind
    {
        kNoPattern = 0,
        kLinearPattern = 1,
        kCircularPattern = 2,
    };
    virtual ~CKrAssocPatternUtils() = default;
    // The registered utilities, or null while no module provides them.
    static CKrAssocPatternUtils* Get() { return instance(); }
    // Registers (or, with null, removes) the utilities; not owned.
    static void Set(CKrAssocPatternUtils* utils) { instance() = utils; }
    // The kind of pattern the object is.
    virtual PatternKind GetPatternKind(const OdDbObjectId& object) = 0;
    bool IsPattern(const OdDbObjectId& object) { return GetPatternKind(object) != kNoPattern; }

private:
    static CKrAssocPatternUtils*& instance()
    {
        static CKrAssocPatternUtils* utils = nullptr;
        return utils;
    }
};
