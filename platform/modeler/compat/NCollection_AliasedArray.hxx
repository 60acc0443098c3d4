// Debian's libocct-foundation-dev 7.6.3 lacks this header, which
// Poly_ArrayOfNodes.hxx and Poly_ArrayOfUVNodes.hxx (and through them
// BRep_Tool.hxx) include. The build adds this folder to the include path
// only when the package's own header is missing.
//
// This is the project's own declaration of what those headers use, so that
// they compile. The modeler never touches triangulation nodes: it builds
// no Poly_Triangulation and calls none of their inline accessors, so the
// library's own code alone works on the arrays' memory.
#ifndef _NCollection_AliasedArray_HeaderFile
#define _NCollection_AliasedArray_HeaderFile

#include <Standard_OutOfRange.hxx>
#include <Standard_TypeDef.hxx>
#include <utility>

template <int MyAlignSize = 16>
class NCollection_AliasedArray
{
public:
    explicit NCollection_AliasedArray(Standard_Integer theStride) : myStride(theStride) {}
    NCollection_AliasedArray(Standard_Integer theStride, Standard_Integer theLength)
        : myStride(theStride), mySize(theLength)
    {
        if (theLength > 0)
            myData = new Standard_Byte[size_t(theStride) * size_t(theLength)];
        myDeletable = true;
    }
    template <class Type>
    NCollection_AliasedArray(const Type& theBegin, Standard_Integer theLength)
        : myData((Standard_Byte*)&theBegin), myStride(Standard_Integer(sizeof(Type))), mySize(theLength)
    {
    }
    NCollection_AliasedArray(NCollection_AliasedArray&& theOther)
        : myData(theOther.myData), myStride(theOther.myStride), mySize(theOther.mySize),
          myDeletable(theOther.myDeletable)
    {
        theOther.myDeletable = false;
    }
    NCollection_AliasedArray(const NCollection_AliasedArray&) = delete;
    NCollection_AliasedArray& operator=(const NCollection_AliasedArray&) = delete;
    ~NCollection_AliasedArray()
    {
        if (myDeletable)
            delete[] myData;
    }

    Standard_Integer Length() const { return mySize; }
    Standard_Integer Size() const { return mySize; }
    Standard_Boolean IsEmpty() const { return mySize == 0; }
    Standard_Integer Stride() const { return myStride; }

    NCollection_AliasedArray& Move(NCollection_AliasedArray& theOther)
    {
        if (&theOther != this) {
            if (myDeletable)
                delete[] myData;
            myData = theOther.myData;
            myStride = theOther.myStride;
            mySize = theOther.mySize;
            myDeletable = theOther.myDeletable;
            theOther.myDeletable = false;
        }
        return *this;
    }

    template <class Type> const Type& Value(Standard_Integer theIndex) const
    {
        Standard_OutOfRange_Raise_if(theIndex < 0 || theIndex >= mySize, "NCollection_AliasedArray::Value");
        return *reinterpret_cast<const Type*>(myData + size_t(myStride) * size_t(theIndex));
    }
    template <class Type> Type& ChangeValue(Standard_Integer theIndex)
    {
        Standard_OutOfRange_Raise_if(theIndex < 0 || theIndex >= mySize, "NCollection_AliasedArray::ChangeValue");
        return *reinterpret_cast<Type*>(myData + size_t(myStride) * size_t(theIndex));
    }

protected:
    Standard_Byte* myData = nullptr;
    Standard_Integer myStride = 0;
    Standard_Integer mySize = 0;
    Standard_Boolean myDeletable = false;
};

#endif
