/*
 * Adds the kit's method names to std::vector, whose rules for invalidated iterators and references
 * still apply. Searches run linearly from the front and compare with operator==.
 */
#pragma once
// Growable array with the drawing kit's names over std::vector.
#include <algorithm>
#include <vector>

template <class T>
class OdArray : public std::vector<T>
{
public:
    using std::vector<T>::vector;
    unsigned length() const { return unsigned(this->size()); }
    unsigned logicalLength() const { return unsigned(this->size()); }
    bool isEmpty() const { return this->empty(); }
    OdArray& append(const T& v) { this->push_back(v); return *this; }
    // i must be below length(); later elements move down by one.
    void removeAt(unsigned i) { this->erase(this->begin() + i); }
    bool contains(const T& v) const { return std::find(this->begin(), this->end(), v) != this->end(); }
    // index is written only on a hit.
    bool find(const T& v, unsigned& index) const
    {
        auto it = std::find(this->begin(), this->end(), v);
        if (it == this->end())
            return false;
        index = unsigned(it - this->begin());
        return true;
    }
    // Removes just the first match: 5, 7, 5 without 5 becomes 7, 5.
    bool remove(const T& v)
    {
        unsigned i = 0;
        if (!find(v, i))
            return false;
        removeAt(i);
        return true;
    }
};
