#pragma once

namespace ViewModel::Abstract {
class AViewModelBase;
}

namespace View::Abstract {

// A view whose view model can be assigned from code. Takes full effect only before the view starts, because
// the view binds to its view model at start.
class IViewModelSettable {
public:
    virtual ~IViewModelSettable() = default;
    virtual void SetBaseVM(ViewModel::Abstract::AViewModelBase* vm) = 0;
};

} // namespace View::Abstract
