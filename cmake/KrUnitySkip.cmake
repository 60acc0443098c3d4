# Sources kept out of the unity batches (paths from the repository root):
# their file-local names clash with another file's of the same library. Each
# goes once its owner has renamed the clashing names.
set(KR_UNITY_SKIP
    Desktop/NARDEKQT/shell/tests/test_input_pump.cpp
    Desktop/NARDEKQT/shell/KrSessionImpl.cpp
    Desktop/NARDEKQT/shell/KrGripUpdateReactorImpl.cpp
    platform/JqKernel/tests/test_kernel_standins.cpp
    Desktop/NARDEKQT/services/KrProxyConfiguration.cpp
)
