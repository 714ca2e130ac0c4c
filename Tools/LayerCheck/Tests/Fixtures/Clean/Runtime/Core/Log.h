#pragma once
// The fixture's log.
