// The shop's TCP network library in one include: packets, the buffered socket, the connect,
// listen and resolve operations, the log, the timer and the number texts.
#pragma once
#include "netlog.h"
#include "netop.h"
#include "netops.h"
#include "netpacket.h"
#include "netsocket.h"
#include "nettimer.h"
