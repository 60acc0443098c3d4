#pragma once
// Writing a DOM document so that the same document gives the same bytes in
// every run. A DOM element keeps its attributes in a hash, whose order
// changes with the process's hash seed; the writer puts them in an order of
// its own instead, and leaves the seed (a setting of the whole process)
// alone. Qt Core and Qt Xml only.
#include <QStringList>

class QDomDocument;
class QIODevice;

// Writes the declaration (version 1.0, UTF-8) and the document's nodes:
// comments, processing instructions (not a declaration of the document's
// own), elements, text and CDATA sections, each level indented by `indent`
// spaces. An element's attributes come in the order of `attributeOrder` for
// the names it lists, then the others by name. A comment that XML does not
// allow (one holding "--" or ending in "-") is left out. False when the
// device could not take everything.
bool KrWriteXmlDocument(QIODevice& device, const QDomDocument& document, const QStringList& attributeOrder,
                        int indent = 4);
