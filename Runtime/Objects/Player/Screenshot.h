#pragma once
// [SECTION] Screenshot capture: a script asks for the next rendered frame as a PNG file. The
// request waits until the frame has rendered and before it is presented; the frame is read
// back, or with a super-size factor f of 2 or more rendered f x f times with cameras shifted
// by fractions of a pixel and interleaved into one image f times the screen size. A writer
// thread encodes and writes the file; one write runs at a time. Main thread (the writer
// excepted).
//
//   RequestScreenshot("shot.png", 1);   // into the documents folder
//   ...  after rendering:  CaptureScreenshotIfRequested();
//   WaitForScreenshotWriter();          // at quit

// The path is fileName in the documents folder; the factor is clamped to 0..16. A second
// request before the capture replaces the first.
void RequestScreenshot(const char* fileName, int superSize);
bool IsScreenshotRequested();
// The pending request's factor; 0 without one.
int GetRequestedScreenshotSuperSize();
void CaptureScreenshotIfRequested();
// Joins the writer thread after its last write.
void WaitForScreenshotWriter();
