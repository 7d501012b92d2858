#pragma once

#include "support/Recorder.h"
#include "view_model/abstract/AViewModelBase.h"

#include <string>

namespace Testing {

// A view model that records each lifecycle step as "step:name" before running the base step, and exposes the
// operations meant for subclasses.
class RecordingViewModel : public ViewModel::Abstract::AViewModelBase {
public:
    Recorder* log = nullptr;
    std::string name;

    void Startup(IViewModelBase* parent) override
    {
        Add("startup");
        AViewModelBase::Startup(parent);
    }
    void Initialize() override
    {
        Add("initialize");
        AViewModelBase::Initialize();
    }
    void Cleanup() override
    {
        Add("cleanup");
        AViewModelBase::Cleanup();
    }
    void TearDown() override
    {
        Add("teardown");
        AViewModelBase::TearDown();
    }

    using AViewModelBase::PublishCommand;
    using AViewModelBase::PublishCommandWithArguments;
    using AViewModelBase::SetParentVM;
    using AViewModelBase::UnpublishCommands;

private:
    void Add(const char* step)
    {
        if (log)
            log->Add(std::string(step) + ":" + name);
    }
};

} // namespace Testing
