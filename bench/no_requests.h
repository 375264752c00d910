#pragma once

#include "db/dataset.h"
#include "requests/requestoperations.h"

// The request tab as the shortage tab sees it, doing nothing: the tab reaches it only when rows are
// added, which the benchmarks do not measure.
class NoRequests : public RequestOperations
{
public:
    Dataset& requestList() override { return m_list; }
    Dataset& lines() override { return m_lines; }
    qint64 currentRequestCode() const override { return 0; }
    bool currentRequestApproved() const override { return false; }
    bool prov_utv() override { return false; }
    void ToolButton3Click() override {}
    void ToolButton_Ref_spClick() override {}
    void MemTableEh_zaAfterScroll() override {}
    void reopenLines() override {}
    void BitBtn1Click() override {}
    void reopenRequestList() override {}
    void locateRequest(qint64) override {}
    void moveRequestList(const std::function<void()>&) override {}
    void showRequestTab() override {}
    void focusRequestList() override {}
    void ToolButton_red_spClick() override {}
    void ToolButton_del_spClick() override {}

private:
    Dataset m_list;
    Dataset m_lines;
};
