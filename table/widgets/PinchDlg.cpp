/*
 * Edits the auto-play setting that the host keeps. Build makes a shade, a background, three
 * spinners (point, count, money), three rule check boxes, and start and cancel buttons; each
 * spinner has an up button, a down button and a number box. LoadValues then copies the host's
 * record into them. OnCtrlEvent routes clicks: a spinner click steps its number within the
 * record's or the table's limits, a rule click writes the box's state into the record, and start
 * writes the three numbers back. A press on a spinner marks it held, and HoldTick, called again
 * and again, repeats the step faster the longer the press lasts. Every press, click and leave
 * first calls EndHold.
 */
#include "PinchDlg.h"

#include <algorithm>
#include <climits>

#include "TableHost.h"
#include "TableState.h"
#include "WidgetScript.h"
#include "plat/clock.h"
#include "ui/panel.h"

namespace {

bool AddCheckBox(Panel& panel, OwnedPtr<CheckBox>& holder, int id, const Box& box, Image* image) {
    // A box with no height is refused, since the height is also passed to Create as the check
    // box's size.
    if (box.h <= 0) return false;
    holder.Assign(new CheckBox);
    const Rect r = box.ToRect();
    if (!holder->Create(id, &r, nullptr, image, box.h, true)) return false;
    panel.AddChild(holder.Get(), id);
    return true;
}

// The record's numbers are the room's, and the steps add to them: they are summed wide and
// brought back into an int.
int ToInt(long long v) {
    // Sums beyond int saturate rather than wrap: 2147483647 + 1 comes back as 2147483647.
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

}  // namespace

bool PinchDlg::Build(WidgetScript& s, const Box& group) {
    if (!m_pHost) return false;
    Box box;
    PicturePair names;
    // The shade lies on the GROUP values themselves and takes every click that lands on it.
    if (!s.Key("SHADOW_IMG", names) || !AddOwnPicture(*panel, m_pShadow, group, s.Archive(), names))
        return s.Fail("the shade does not load");
    m_pShadow->enabled = 1;
    m_pShadow->preciseHit = 0;

    auto picture = [&](const char* key, OwnedPtr<Image>& image) {
        return s.Key(key, names) && s.Load(image, names);
    };
    auto button = [&](const char* key, OwnedPtr<Button>& b, int id, Image* image) {
        return s.Key(key, box) && (AddButton(*panel, b, id, box, image) || s.Fail("no button"));
    };
    if (!picture("BACK_PIC", m_pBackImage) || !s.Key("BACK_IMG", box) ||
        !AddPicture(*panel, m_pBack, box, m_pBackImage.Get()))
        return false;
    if (!picture("UP_PIC", m_pUpImage) || !picture("DOWN_PIC", m_pDownImage) ||
        !picture("RIGHT_PIC", m_pRightImage) || !picture("LEFT_PIC", m_pLeftImage))
        return false;
    if (!button("POINT_UP", m_pUpBtn[SPIN_POINT], IDC_PINCH_POINT_UP, m_pUpImage.Get()) ||
        !button("POINT_DOWN", m_pDownBtn[SPIN_POINT], IDC_PINCH_POINT_DOWN, m_pDownImage.Get()) ||
        !button("COUNT_UP", m_pUpBtn[SPIN_COUNT], IDC_PINCH_COUNT_UP, m_pRightImage.Get()) ||
        !button("COUNT_DOWN", m_pDownBtn[SPIN_COUNT], IDC_PINCH_COUNT_DOWN, m_pLeftImage.Get()) ||
        !button("MONEY_UP", m_pUpBtn[SPIN_MONEY], IDC_PINCH_MONEY_UP, m_pRightImage.Get()) ||
        !button("MONEY_DOWN", m_pDownBtn[SPIN_MONEY], IDC_PINCH_MONEY_DOWN, m_pLeftImage.Get()))
        return false;
    if (!picture("START_PIC", m_pStartImage) ||
        !button("START_BTN", m_pStartBtn, IDC_PINCH_START, m_pStartImage.Get()) ||
        !picture("CANCEL_PIC", m_pCancelImage) ||
        !button("CANCEL_BTN", m_pCancelBtn, IDC_PINCH_CANCEL, m_pCancelImage.Get()))
        return false;

    if (!picture("CHKBOX_PIC", m_pCheckImage)) return false;
    const char* const ruleKeys[kRules] = {"OTHERRULE_CHKBOX1", "OTHERRULE_CHKBOX2",
                                          "OTHERRULE_CHKBOX3"};
    // The ids run IDC_PINCH_RULE0 + k, the range OnCtrlEvent maps back to SetOption(k).
    for (int k = 0; k < kRules; ++k)
        if (!s.Key(ruleKeys[k], box) ||
            !AddCheckBox(*panel, m_pRule[k], IDC_PINCH_RULE0 + k, box, m_pCheckImage.Get()))
            return s.Fail("no check box");

    if (!picture("SMALLNUM_PIC", m_pDigitImage)) return false;
    const char* const numberKeys[SPIN_COUNT_ALL] = {"POINT_NUM", "COUNT_NUM", "MONEY_NUM"};
    for (int n = 0; n < SPIN_COUNT_ALL; ++n)
        if (!s.Key(numberKeys[n], box) ||
            !AddNumberBox(*panel, m_pNumber[n], box, m_pDigitImage.Get(), -4, 1))
            return s.Fail("no number box");
    // Runs last, when every button, check box and number box it touches exists.
    LoadValues();
    return true;
}

void PinchDlg::LoadValues() {
    if (!m_pHost) return;
    PinchSetting& record = m_pHost->AutoPlaySetting();
    auto lock = [&](int spinner) {
        for (Button* b : {m_pUpBtn[spinner].Get(), m_pDownBtn[spinner].Get()})
            if (b) b->Disable();
    };
    // A locked spinner keeps its shown value but loses both of its buttons.
    if (record.lockMask & kLockPoint) lock(SPIN_POINT);
    ShowValue(SPIN_POINT, record.pointStart);
    if (record.lockMask & kLockCount) lock(SPIN_COUNT);
    ShowValue(SPIN_COUNT, record.countStart);
    if (record.lockMask & kLockMoney) lock(SPIN_MONEY);
    // The start money is forced into the table's bet range and written back to the record: with
    // min 100 and max 5000, 50 becomes 100. If min exceeds max, max wins because it is applied
    // last.
    if (record.moneyStart < m_pHost->TableMinBet()) record.moneyStart = m_pHost->TableMinBet();
    if (record.moneyStart > m_pHost->TableMaxBet()) record.moneyStart = m_pHost->TableMaxBet();
    ShowValue(SPIN_MONEY, record.moneyStart);
    for (int k = 0; k < kRules; ++k) {
        CheckBox* box = m_pRule[k].Get();
        if (!box) continue;
        // A locked rule box is locked as it stands; its state is not loaded from the options.
        if (record.lockMask & (kLockRule0 << k))
            box->SetLock(1);
        else
            box->SetState(record.options[k] == 1 ? 1 : 0);
    }
}

int PinchDlg::Value(int spinner) const {
    // A bad index or a missing box reads as 0.
    if (spinner < 0 || spinner >= SPIN_COUNT_ALL || !m_pNumber[spinner].Get()) return 0;
    return m_pNumber[spinner]->value;
}

int PinchDlg::HeldSpinner() const {
    for (int n = 0; n < SPIN_COUNT_ALL; ++n)
        if (m_Hold[n]) return n;
    return -1;
}

void PinchDlg::ShowValue(int spinner, long long v) {
    if (NumberBox* box = m_pNumber[spinner].Get()) box->SetNumber(ToInt(v));
}

void PinchDlg::StepPoint(bool up) {
    if (!m_pHost) return;
    const PinchSetting& record = m_pHost->AutoPlaySetting();
    long long v = static_cast<long long>(Value(SPIN_POINT)) + (up ? 1 : -1);
    // Point stops at its ends: with pointMax 10, stepping up from 10 stays at 10.
    if (v > record.pointMax) v = record.pointMax;
    if (v < record.pointMin) v = record.pointMin;
    ShowValue(SPIN_POINT, v);
}

void PinchDlg::StepCount(bool up) {
    if (!m_pHost) return;
    const PinchSetting& record = m_pHost->AutoPlaySetting();
    long long v = static_cast<long long>(Value(SPIN_COUNT)) + (up ? 1 : -1);
    // Count wraps around: with range 1..99, up from 99 gives 1 and down from 1 gives 99.
    if (v > record.countMax)
        v = record.countMin;
    else if (v < record.countMin)
        v = record.countMax;
    ShowValue(SPIN_COUNT, v);
}

void PinchDlg::StepCountBy(int unit, bool up) {
    // A unit of 0 or less is ignored, which also keeps the division below from dividing by zero.
    if (!m_pHost || unit <= 0) return;
    const PinchSetting& record = m_pHost->AutoPlaySetting();
    long long v = static_cast<long long>(Value(SPIN_COUNT)) + (up ? unit : -unit);
    // With unit 10, up from 37 gives 47, then 40; down gives 27, then 20.
    v = v / unit * unit;  // towards zero
    if (v > record.countMax) v = record.countMax;
    if (v < record.countMin) v = record.countMin;
    ShowValue(SPIN_COUNT, v);
}

void PinchDlg::StepMoney(bool up) {
    if (!m_pHost) return;
    const long long minBet = m_pHost->TableMinBet(), maxBet = m_pHost->TableMaxBet();
    long long v = Value(SPIN_MONEY);
    if (up) {
        v += minBet;
        if (v > maxBet) v = maxBet;
        // A step that passes the player's money is taken back: with min bet 100 and money 350, up
        // from 300 reaches 400, then returns to 300.
        if (v > m_PlayerMoney) v -= minBet;
        if (v < minBet) v = minBet;
    } else {
        v -= minBet;
        if (v < minBet) v = minBet;
        if (v > maxBet) v = maxBet;
    }
    ShowValue(SPIN_MONEY, v);
}

void PinchDlg::Step(int spinner, bool up) {
    switch (spinner) {
        case SPIN_POINT:
            StepPoint(up);
            break;
        case SPIN_COUNT:
            StepCount(up);
            break;
        case SPIN_MONEY:
            StepMoney(up);
            break;
        default:
            break;
    }
}

void PinchDlg::Commit() {
    if (!m_pHost) return;
    PinchSetting& record = m_pHost->AutoPlaySetting();
    // Only the working fields are written; the start fields that LoadValues read stay as they
    // were.
    record.point = Value(SPIN_POINT);
    record.money = Value(SPIN_MONEY);
    record.count = Value(SPIN_COUNT);
}

void PinchDlg::SetOption(int rule) {
    if (!m_pHost || rule < 0 || rule >= kRules || !m_pRule[rule].Get()) return;
    const int state = m_pRule[rule]->GetState();
    // States 1 and 2 both count as checked.
    m_pHost->AutoPlaySetting().options[rule] = state == 1 || state == 2 ? 1 : 0;
}

void PinchDlg::OnCtrlEvent(int controlId, int event) {
    const bool spinner = controlId >= IDC_PINCH_POINT_UP && controlId <= IDC_PINCH_MONEY_DOWN;
    // Two ids a spinner: the odd one steps up, the even one down.
    const int offset = spinner ? controlId - IDC_PINCH_POINT_UP : 0;
    const int which = offset / 2;
    const bool up = offset % 2 == 0;
    switch (event) {
        case kCtrlPress:
            EndHold();
            // A press elsewhere only ends the hold.
            if (!spinner) return;
            m_PressTime = plat::NowMs();
            m_Hold[which] = 1;
            m_HoldUp = up ? 1 : 0;
            return;
        case kCtrlClick:
            EndHold();
            if (spinner)
                Step(which, up);
            else if (controlId == IDC_PINCH_START)
                Commit();
            else if (controlId >= IDC_PINCH_RULE0 && controlId < IDC_PINCH_RULE0 + kRules)
                SetOption(controlId - IDC_PINCH_RULE0);
            return;
        case kCtrlLeave:
            EndHold();
            return;
        default:
            return;
    }
}

int PinchDlg::HoldTick(std::uint32_t now) {
    // Unsigned differences stay right across the clock's wraparound. At most one spinner steps per
    // pass, with point before money before count.
    if (now - m_LastTick <= kTickGap) return 0;
    const std::uint32_t held = now - m_PressTime, since = now - m_LastStep;
    const bool up = m_HoldUp != 0;
    // POINT and MONEY: a first repeat after half a second, about three a second, then every
    // pass from the third second.
    const bool paced =
        (held > kFastAfter && since > kTickGap) || (held > kFirstRepeat && since > kSlowRepeat);
    bool stepped = true;
    if (m_Hold[SPIN_POINT] && paced)
        StepPoint(up);
    else if (m_Hold[SPIN_MONEY] && paced)
        StepMoney(up);
    else if (m_Hold[SPIN_COUNT] && since > kTickGap && held > kCountHundreds)
        StepCountBy(100, up);
    else if (m_Hold[SPIN_COUNT] && since > kTickGap && held > kCountTens)
        StepCountBy(10, up);
    else if (m_Hold[SPIN_COUNT] && since > kTickGap && held > kCountOnes)
        StepCount(up);
    else
        stepped = false;
    if (stepped) m_LastStep = now;
    // Updated on every pass that gets past the gap, stepped or not, so kTickGap spaces the passes
    // themselves.
    m_LastTick = now;
    return 0;
}
