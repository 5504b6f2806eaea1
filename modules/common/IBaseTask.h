// The task interface: what a task main needs of a module's task object, in this slot order.
#pragma once

class IBaseTask {
public:
    virtual void init() = 0;
    virtual void run() = 0;

protected:
    // Task objects live until the process ends and are never deleted through this interface.
    ~IBaseTask() = default;
};
