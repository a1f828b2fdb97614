#pragma once

// The tour page and its dialog over the real facade and a scripted library
// that keeps tours in memory the way the library's store does: indexes
// counted from 1, the walk in index order, a name compared as stored.
#include "FixedText.h"
#include "LivePageFixture.h"

#include <map>

namespace tourtest {

class TourFixture : public livepagetest::LivePageFixture
{
protected:
    void SetUp() override
    {
        LivePageFixture::SetUp();
        script().handlers.GetTourProjectsCount = [this] { return int(tours.size()); };
        script().handlers.GetTourProject = [this](int index, Halvo_ProjectInfo *out) {
            auto it = tours.find(index);
            if (it == tours.end())
                return 0;
            *out = it->second;
            return 1;
        };
        script().handlers.GetFirstTourProject = [this](Halvo_ProjectInfo *out) {
            m_walk = tours.begin();
            return next(out);
        };
        script().handlers.GetNextTourProject = [this](Halvo_ProjectInfo *out) { return next(out); };
        script().handlers.AppendTourProject = [this](Halvo_ProjectInfo *p) {
            if (refuseStore)
                return 0;
            p->Index = nextIndex++;
            tours[p->Index] = *p;
            return 1;
        };
        script().handlers.EditTourProject = [this](int index, const Halvo_ProjectInfo *p) {
            if (refuseStore || !tours.count(index))
                return 0;
            tours[index] = *p;
            tours[index].Index = index;
            return 1;
        };
        script().handlers.RemoveTourProject = [this](int index) {
            if (refuseStore)
                return 0;
            return tours.erase(index) ? 1 : 0;
        };
        script().handlers.IsTouring = [this] { return touring ? 1 : 0; };
        script().handlers.GetViewProject = [this](int id, Halvo_ViewProjectInfo *out) {
            auto it = views.find(id);
            if (it == views.end())
                return 0;
            *out = it->second;
            return 1;
        };
    }

    // A stored tour of that name, stay time and layout with its first
    // windows bound to channels 0, 1, ... of the device.
    int storeTour(const char *name, int stay, int windows, int device = 0, int bound = 0)
    {
        Halvo_ProjectInfo p{};
        p.Index = nextIndex++;
        FixedText::write(p.Name, name);
        p.StayTime = stay;
        p.WindowMode = windows;
        for (int i = 0; i < bound; ++i)
            p.Windows[i] = ProjectWindow{1, {}, device, i, 0};
        tours[p.Index] = p;
        return p.Index;
    }

public:
    std::map<int, Halvo_ProjectInfo> tours;
    std::map<int, Halvo_ViewProjectInfo> views;
    int nextIndex = 1;
    bool refuseStore = false;
    bool touring = false;

private:
    int next(Halvo_ProjectInfo *out)
    {
        if (m_walk == tours.end())
            return -2;
        *out = (m_walk++)->second;
        return 1;
    }
    std::map<int, Halvo_ProjectInfo>::iterator m_walk;
};

} // namespace tourtest
