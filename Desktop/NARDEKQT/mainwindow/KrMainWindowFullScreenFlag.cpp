// The flag the clean-screen switch holds while the window settles.
#include "KrMainWindowImpl.h"

void CKrMainWindowImpl::SetProcessingFullScreen(bool processing) { m_processingFullScreen = processing; }

void CKrMainWindowImpl::EndProcessingFullScreen() { m_processingFullScreen = false; }
