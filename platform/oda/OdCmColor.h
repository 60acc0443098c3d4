#pragma once
// The kit's colour objects: a colour of an entity (by layer, by block, an
// index of the palette or a true colour) behind the kit's colour
// interface, and the shared pointer that hands one over.
#include "OdGi.h"
#include <memory>

template <class T>
using OdSharedPtr = std::shared_ptr<T>;

class OdCmColorBase
{
public:
    virtual ~OdCmColorBase() = default;
    virtual OdCmEntityColor::ColorMethod colorMethod() const = 0;
    // The palette index (by index); 256 by layer, 0 by block.
    virtual OdInt16 colorIndex() const = 0;
    virtual OdUInt8 red() const = 0;
    virtual OdUInt8 green() const = 0;
    virtual OdUInt8 blue() const = 0;
    virtual OdCmEntityColor entityColor() const = 0;
    virtual void setEntityColor(const OdCmEntityColor& color) = 0;
};

class OdCmColor : public OdCmColorBase
{
public:
    OdCmColor() = default;
    explicit OdCmColor(const OdCmEntityColor& color) : m_color(color) {}
    OdCmEntityColor::ColorMethod colorMethod() const override { return m_color.colorMethod(); }
    OdInt16 colorIndex() const override { return m_color.colorIndex(); }
    OdUInt8 red() const override { return m_color.red(); }
    OdUInt8 green() const override { return m_color.green(); }
    OdUInt8 blue() const override { return m_color.blue(); }
    OdCmEntityColor entityColor() const override { return m_color; }
    void setEntityColor(const OdCmEntityColor& color) override { m_color = color; }

private:
    OdCmEntityColor m_color; // by layer
};
