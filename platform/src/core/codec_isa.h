// Which vector code the CP950 codec runs (internal to the platform library): the best the
// processor has, or the SSE2 loops every x86-64 processor has. Tests run both.
#pragma once

namespace plat {

enum class CodecVectors { kBest, kSse2 };
void SetCodecVectors(CodecVectors vectors);

}  // namespace plat
