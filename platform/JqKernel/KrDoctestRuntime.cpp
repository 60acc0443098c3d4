// The one doctest implementation of every executable that links the kernel,
// and its listener that names the cases a run skipped. (Both live in this
// file: the linker takes it from the static library for the implementation,
// and the listener's registration comes with it.)
#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest/doctest.h>
#include <ostream>
#include <vector>

// At the end of a test run, the cases that their own decorator skipped, each
// with the reason it gives (its description): a skipped case is never a
// silent pass. A run narrowed by a filter lists nothing, since most of its
// skipped cases are then the filter's.
namespace {
class KrSkipReport : public doctest::IReporter
{
public:
    explicit KrSkipReport(const doctest::ContextOptions& options) : m_options(options) {}

    void test_case_skipped(const doctest::TestCaseData& data) override
    {
        if (data.m_skip && !m_options.no_skip)
            m_skipped.push_back(&data);
        else
            ++m_filtered;
    }

    void test_run_end(const doctest::TestRunStats&) override
    {
        if (m_filtered > 0 || m_skipped.empty() || !m_options.cout)
            return;
        std::ostream& out = *m_options.cout;
        out << "[doctest] " << m_skipped.size() << " test cases skipped by their decorator:\n";
        for (const doctest::TestCaseData* data : m_skipped)
            out << "  " << data->m_name << " (" << data->m_file.c_str() << ':' << data->m_line << "): "
                << (data->m_description && *data->m_description ? data->m_description : "no reason given")
                << '\n';
    }

    void report_query(const doctest::QueryData&) override {}
    void test_run_start() override {}
    void test_case_start(const doctest::TestCaseData&) override {}
    void test_case_reenter(const doctest::TestCaseData&) override {}
    void test_case_end(const doctest::CurrentTestCaseStats&) override {}
    void test_case_exception(const doctest::TestCaseException&) override {}
    void subcase_start(const doctest::SubcaseSignature&) override {}
    void subcase_end() override {}
    void log_assert(const doctest::AssertData&) override {}
    void log_message(const doctest::MessageData&) override {}

private:
    const doctest::ContextOptions& m_options;
    std::vector<const doctest::TestCaseData*> m_skipped;
    int m_filtered = 0;
};
} // namespace

DOCTEST_REGISTER_LISTENER("kr_skip_report", 1, KrSkipReport);
