// What a table widget asks of the main frame: the room's record. The frame implements it and
// hands it to every widget that takes one (a widget with SetHost); a widget test gives its own,
// so that no widget needs the frame.
#pragma once

struct PinchSetting;

class TableHost {
public:
    // The table's minimum and maximum bet (the room's parameters, then SC_SERVERINFO).
    virtual int TableMinBet() const = 0;
    virtual int TableMaxBet() const = 0;
    // The member's auto-play record: the room's limits, start values and locks, the rule flags
    // and the values the auto-play dialog commits.
    virtual PinchSetting& AutoPlaySetting() = 0;

protected:
    ~TableHost() = default;
};
