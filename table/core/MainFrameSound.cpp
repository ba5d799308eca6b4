// The frame's sounds: the SOUND start-up step, and one buffer per kind of sound (and per seat for
// the seat kinds), so a new sound of a kind cuts the one before; different kinds mix.
#include "AllWidgets.h"
#include "MainFrame.h"
#include "MainFrameShared.h"
#include "SoundFiles.h"
#include "plat/msgbox.h"

namespace {

// The seat's place in the stereo field (DirectSound units).
constexpr int kSeatPan[4] = {0, 5000, 0, -5000};
// Volume offset for each seat, passed to Play with that seat's pan. Seat 2 plays 500 below the
// others, and the rest play at 0.
constexpr int kSeatVolume[4] = {0, 0, -500, 0};

}  // namespace

// Runs once as the SOUND start-up step. A device counts as working only if it can play SND_TEST.
// It then gets four BGM buffers, which are kept for the table's life. Returns true only when the
// device ends up in m_pSound, which PlayOn and PlayBGM check before making any sound.
bool CMainFrame::StepSound() {
    // Set first and turned off again on every failure path, so it stays on only when the method
    // returns true.
    m_FlagCtrl.On(FLAG_SOUND);
    std::unique_ptr<plat::SoundDevice> device = plat::OpenSoundDevice();
    if (device && device->PlayFile(SND_TEST)) {
        device->StopFile();
        for (int seat = 0; seat < 4; ++seat) {
            m_SoundPan[seat] = kSeatPan[seat];
            m_SoundVolume[seat] = kSeatVolume[seat];
        }
        // If any one of the four music buffers fails, the ones already made are dropped too, so
        // PlayBGM never sees a partly built set.
        for (auto& music : m_pBGMBuffer) {
            std::unique_ptr<plat::SoundBuffer> buffer = device->CreateBuffer();
            if (!buffer) {
                MessageBox("Failed to create CDXSoundBuffer m_pBGMBuffer", plat::box::kIconError);
                for (auto& m : m_pBGMBuffer)
                    m.Reset();
                m_FlagCtrl.On(FLAG_NOSOUNDDEVICE);
                m_FlagCtrl.Off(FLAG_SOUND);
                return false;
            }
            music.Assign(buffer.release());
        }
        // The device is stored only after every BGM buffer exists.
        m_pSound.Assign(device.release());
        return true;
    }
    // The test sound could not be played: the table runs silent.
    m_FlagCtrl.On(FLAG_NOSOUNDDEVICE);
    m_FlagCtrl.Off(FLAG_SOUND);
    // A device that opened but failed the test still plays SND_NOSOUND. Moving it into
    // m_pPlainPlayer keeps it alive past this call, and ReleaseSounds drops it.
    if (device) device->PlayFile(SND_NOSOUND);
    m_pPlainPlayer = std::move(device);
    return false;
}

// Both the SOUND flag and the Table setting must allow it. With no SystemSetting loaded, table
// sounds count as on.
bool CMainFrame::TableSoundsOn() const {
    if (m_FlagCtrl.IsFalse(FLAG_SOUND)) return false;
    const SystemSetting* s = m_pSystemSetting.Get();
    return !s || s->Table != 0;
}

void CMainFrame::PlayOn(OwnedPtr<plat::SoundBuffer>& member, const char* file, int pan, int volume,
                        const char* failText, const char* reason) {
    // When sound is off, the member keeps its old buffer, so a sound already playing in it is not
    // cut.
    if (!TableSoundsOn() || !m_pSound.Get()) return;
    std::unique_ptr<plat::SoundBuffer> buffer = m_pSound->CreateBuffer();
    // Failing to make a buffer is fatal: the caller's text is shown and the window is closed with
    // the caller's name as the reason.
    if (!buffer) {
        plat::MessageBox(m_hWnd, failText, HallTitle, plat::box::kIconError);
        CloseWindow(reason);
        return;
    }
    member.Assign(buffer.release());  // the old buffer goes, and its sound with it
    // The device has each file decoded once: loading it on every play costs a look-up.
    // A name that is missing (an unknown item of a script) is silence, as a missing file is.
    if (file && member->Load(file)) member->Play(false, pan, volume);
}

void CMainFrame::PlaySound(const char* file) {
    PlayOn(m_pSoundBuffer, file, 0, 0, "Failed to create CDXSoundBuffer m_pSoundBuffer",
           "PlaySound()");
}

void CMainFrame::PlaySound_JP(const char* file, int index) {
    // Only two slots exist, 0 and 1; any other index is ignored.
    if (index < 0 || index > 1) return;
    PlayOn(m_pJPBuffer[index], file, 0, 0, "Failed to create CDXSoundBuffer m_pSoundBuffer",
           "PlaySound_JP()");
}

void CMainFrame::PlayBankerSound(int n) {
    if (!m_pBankerDlg.Get()) return;
    // The cast wraps negative numbers, so n = -1 asks for sound 65535.
    const char* name = m_pBankerDlg->GetSoundName(static_cast<std::uint16_t>(n));
    if (!name) return;
    // Banker lines use seat 0's place, pan 0 and volume 0, which is the centre.
    PlayOn(m_pBankerBuffer, name, m_SoundPan[0], m_SoundVolume[0],
           "Failed to create CDXSoundBuffer m_pBankerBuffer", "PlayBankerSound()");
}

void CMainFrame::PlayBankerNumSound(int n) {
    if (!m_pBankerDlg.Get()) return;
    const char* name = m_pBankerDlg->GetPointSoundName(n);
    if (!name) return;
    // This shares m_pBankerBuffer with PlayBankerSound, so a point call cuts a banker line and the
    // reverse.
    PlayOn(m_pBankerBuffer, name, m_SoundPan[0], m_SoundVolume[0],
           "Failed to create CDXSoundBuffer m_pBankerBuffer", "PlayBankerNumSound()");
}

void CMainFrame::PlayMiracleSound(int seat, const char* file) {
    if (seat < 0 || seat > 3) return;
    PlayOn(m_pPhraseBuffer[seat], file, m_SoundPan[seat], m_SoundVolume[seat],
           "Failed to create CDXSoundBuffer m_pPhraseBuffer[pos]", "PlayMiracleSound()");
}

void CMainFrame::PlayEffectSound(int seat, const char* file) {
    if (seat < 0 || seat > 3) return;
    PlayOn(m_pEffectBuffer[seat], file, m_SoundPan[seat], m_SoundVolume[seat],
           "Failed to create CDXSoundBuffer m_pEffectBuffer[pos]", "PlayEffectSound()");
}

void CMainFrame::PlayEmotionSound(int seat, const char* file) {
    if (seat < 0 || seat > 3) return;
    PlayOn(m_pEmotionBuffer[seat], file, m_SoundPan[seat], m_SoundVolume[seat],
           "Failed to create CDXSoundBuffer m_pEmotionBuffer[pos]", "PlayEmotionSound()");
}

// Music reuses the buffers made in StepSound instead of making new ones, and plays looped (true).
// The other three are stopped first, so only one piece plays at a time.
void CMainFrame::PlayBGM(int index) {
    if (index < 0 || index > 3) return;
    if (m_FlagCtrl.IsFalse(FLAG_SOUND) || m_FlagCtrl.IsTrue(FLAG_NOSOUNDDEVICE) || !m_pSound.Get())
        return;
    const SystemSetting* s = m_pSystemSetting.Get();
    // With music turned off, this returns before stopping anything; OnSettingButton calls StopBGM
    // for that case.
    if (s && s->BGM == 0) return;
    for (int i = 0; i < 4; ++i)
        if (i != index && m_pBGMBuffer[i].Get()) m_pBGMBuffer[i]->Stop();
    IfLoaded(m_pBGMBuffer[index], &plat::SoundBuffer::Play, true, 0, 0);
}

void CMainFrame::StopBGM() {
    if (m_FlagCtrl.IsFalse(FLAG_SOUND)) return;
    for (auto& music : m_pBGMBuffer)
        IfLoaded(music, &plat::SoundBuffer::Stop);
}

void CMainFrame::StopSound() {
    if (m_FlagCtrl.IsTrue(FLAG_SOUND) && m_pSoundBuffer.Get()) m_pSoundBuffer->Stop();
}

void CMainFrame::StopBankerSound() {
    if (m_FlagCtrl.IsTrue(FLAG_SOUND) && m_pBankerBuffer.Get()) m_pBankerBuffer->Stop();
}

void CMainFrame::StopSound_JP() {
    // Does nothing unless both slots exist.
    if (m_FlagCtrl.IsFalse(FLAG_SOUND) || !m_pJPBuffer[0].Get() || !m_pJPBuffer[1].Get()) return;
    m_pJPBuffer[0]->Stop();
    m_pJPBuffer[1]->Stop();
}

void CMainFrame::StopEffectSound(int seat) {
    if (seat >= 0 && seat <= 3 && m_pEffectBuffer[seat].Get()) m_pEffectBuffer[seat]->Stop();
}

// Each buffer is released before m_pSound, the device that made them. The plain player goes last.
void CMainFrame::ReleaseSounds() {
    auto stop = [](OwnedPtr<plat::SoundBuffer>& b) {
        if (b.Get()) b->Stop();
    };
    stop(m_pSoundBuffer);
    for (auto& b : m_pJPBuffer)
        stop(b);
    stop(m_pBankerBuffer);
    for (auto& b : m_pEffectBuffer)
        stop(b);
    m_pSoundBuffer.Reset();
    for (auto& b : m_pJPBuffer)
        b.Reset();
    for (auto& b : m_pPhraseBuffer)
        b.Reset();
    for (auto& b : m_pEffectBuffer)
        b.Reset();
    for (auto& b : m_pEmotionBuffer)
        b.Reset();
    m_pBankerBuffer.Reset();
    for (auto& b : m_pBGMBuffer) {
        stop(b);
        b.Reset();
    }
    m_pSound.Reset();
    m_pPlainPlayer.reset();
}

void CMainFrame::OnSettingButton(int id) {
    // The settings dialog has already set the option from its item; what it shows is kept.
    if (id != IDC_SETTING_BGM || !m_pSystemSetting.Get()) return;
    // Turning music back on resumes the piece last chosen in m_CurrentBGM.
    if (m_pSystemSetting->BGM)
        PlayBGM(m_CurrentBGM);
    else
        StopBGM();
}
