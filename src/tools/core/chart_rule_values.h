#pragma once
// The values a chart row's menu offers the main window's highlighting
// commands while the menu is open, and the main window's side of that hand-over.
#include <string>

namespace velmora::ui {

// The URL origin, the domain and the content type of one chart row.
struct ChartRuleValues {
    std::string Url;
    std::string Domain;
    std::string ContentType;
    friend bool operator==(const ChartRuleValues&, const ChartRuleValues&) = default;
};

// The main window as a chart row's menu sees it: the values are set (and
// marked valid) before the menu shows and cleared after its command ran, or
// after it was dismissed.
class IChartRuleValuesHost {
public:
    virtual void SetChartRuleValues(const ChartRuleValues& values) = 0;
    // Marks the values invalid and empties them.
    virtual void ClearChartRuleValues() = 0;

protected:
    ~IChartRuleValuesHost() = default;
};

}  // namespace velmora::ui
