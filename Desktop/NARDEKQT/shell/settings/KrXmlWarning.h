#pragma once
// The warning placed as comments at the top of the program's XML files.
#include <QStringList>

// Three translated lines (context "XML-Warning"), each with one blank before
// and after it, ready to be written as the texts of XML comments.
QStringList GetXMLWarningComment();
